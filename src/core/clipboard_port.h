#pragma once

#include "port.h"

#include <string_view>

namespace wordlark {

// Writes the system clipboard: afterwards it holds exactly this plain text.
class ClipboardPort : public Port {
public:
    virtual void setText(std::string_view text) = 0;
    // The same for the primary selection (what middle click and Shift+Insert
    // paste on X11); nothing where the desktop has none.
    virtual void setSelectionText(std::string_view text) = 0;
};

} // namespace wordlark
