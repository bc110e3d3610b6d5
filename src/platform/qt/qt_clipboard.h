#pragma once

#include "clipboard_port.h"

namespace wordlark {

// The desktop clipboard (QClipboard::Clipboard) and, on request, the primary
// selection (QClipboard::Selection).
// This process serves the text to whoever pastes for as long as it owns the
// clipboard, so it must keep its event loop running.
class QtClipboard final : public ClipboardPort {
public:
    void setText(std::string_view text) override;
    void setSelectionText(std::string_view text) override;
};

} // namespace wordlark
