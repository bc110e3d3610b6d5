#pragma once

#include "clipboard_port.h"

#include <functional>
#include <memory>

namespace wordlark {

// The desktop clipboard (QClipboard::Clipboard) and, on request, the primary
// selection (QClipboard::Selection).
// This process serves the text to whoever pastes for as long as it owns the
// clipboard, so it must keep its event loop running. Every time Qt hands the
// clipboard's text to another program it is reported as a read, with the
// reader the lookup names (none without one).
class QtClipboard final : public ClipboardPort {
public:
    // The window of the program Qt is serving at the moment of the call.
    using ReaderLookup = std::function<std::optional<std::uint64_t>()>;

    explicit QtClipboard(ReaderLookup currentReader = {});

    void setText(std::string_view text) override;
    void setSelectionText(std::string_view text) override;
    ObserverList<const ClipboardRead&>& reads() override { return m_state->reads; }
    // On Wayland a program is told the clipboard's owner only while one of
    // its windows holds the keyboard: read otherwise, the text is that of
    // the owner it was last told, as long as that owner still holds it, and
    // none afterwards.
    std::optional<std::string> readText() override;
    std::optional<std::string> readSelectionText() override;
    // On Wayland: the compositor takes a selection only with the serial of
    // an input event it gave one of this program's windows, and tells the
    // clipboard's owner only to the program with the keyboard.
    bool needsKeyboard() override;

private:
    // Shared with the data on the clipboard, which may outlive this object.
    struct State {
        ReaderLookup currentReader;
        ObserverList<const ClipboardRead&> reads;
    };
    std::shared_ptr<State> m_state;
};

} // namespace wordlark
