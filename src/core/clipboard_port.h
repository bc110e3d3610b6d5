#pragma once

#include "port.h"

#include <string_view>

namespace wordlark {

// Writes the system clipboard: afterwards it holds exactly this plain text.
class ClipboardPort : public Port {
public:
    virtual void setText(std::string_view text) = 0;
};

} // namespace wordlark
