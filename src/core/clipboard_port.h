#pragma once

#include "observer_list.h"
#include "port.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace wordlark {

// Another program took the text Wordlark put on the clipboard.
struct ClipboardRead {
    // A window of the program that read it, where the desktop tells (X11);
    // none where it does not (Wayland).
    std::optional<std::uint64_t> readerWindow;
};

// Writes the system clipboard: afterwards it holds exactly this plain text.
class ClipboardPort : public Port {
public:
    virtual void setText(std::string_view text) = 0;
    // The same for the primary selection (what middle click and Shift+Insert
    // paste on X11); nothing where the desktop has none.
    virtual void setSelectionText(std::string_view text) = 0;
    // Told on the main thread each time another program takes the text last
    // set with setText, possibly more than once for one taking.
    virtual ObserverList<const ClipboardRead&>& reads() = 0;
};

} // namespace wordlark
