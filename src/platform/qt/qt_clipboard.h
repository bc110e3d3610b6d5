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

private:
    // Shared with the data on the clipboard, which may outlive this object.
    struct State {
        ReaderLookup currentReader;
        ObserverList<const ClipboardRead&> reads;
    };
    std::shared_ptr<State> m_state;
};

} // namespace wordlark
