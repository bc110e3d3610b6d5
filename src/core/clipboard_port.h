#pragma once

#include "observer_list.h"
#include "port.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// Another program took the text Wordlark put on the clipboard.
struct ClipboardRead {
    // A window of the program that read it, where the desktop tells (X11);
    // none where it does not (Wayland).
    std::optional<std::uint64_t> readerWindow;
};

// Writes the system clipboard: afterwards it holds exactly this plain text.
// Reads it too, for prompts that take the clipboard's text in.
class ClipboardPort : public Port {
public:
    virtual void setText(std::string_view text) = 0;
    // The same for the primary selection (what middle click and Shift+Insert
    // paste on X11); nothing where the desktop has none.
    virtual void setSelectionText(std::string_view text) = 0;
    // Told on the main thread each time another program takes the text last
    // set with setText, possibly more than once for one taking.
    virtual ObserverList<const ClipboardRead&>& reads() = 0;
    // The plain text the clipboard, or the primary selection, holds now;
    // none when it holds no text (or the desktop has no primary selection).
    virtual std::optional<std::string> readText() = 0;
    virtual std::optional<std::string> readSelectionText() = 0;
    // Whether the clipboard is this program's to read and write only while
    // one of its windows holds the keyboard, as Wayland compositors keep it.
    virtual bool needsKeyboard() { return false; }
};

} // namespace wordlark
