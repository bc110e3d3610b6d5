#pragma once

#include <string_view>

namespace wordlark {

// Puts a prompt's text on the system clipboard, replacing whatever was there.
class ClipboardService {
public:
    void copy(std::string_view text) const;
};

} // namespace wordlark
