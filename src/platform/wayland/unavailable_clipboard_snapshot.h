#pragma once

#include "clipboard_snapshot_port.h"

#include <string>
#include <utility>

namespace wordlark::wayland {

// Said where the compositor offers no data-control, the one way a program
// without the keyboard sets the clipboard.
inline constexpr const char* keyboardOnlyClipboardReason =
    "This compositor lets only the program that has the keyboard set the clipboard: Wordlark "
    "cannot give it back after pasting.";

// For a compositor that takes a new clipboard only from the program with the
// keyboard: the clipboard cannot be given back after the paste, so it is
// never read for that; the settings say why.
class UnavailableClipboardSnapshot final : public ClipboardSnapshotPort {
public:
    explicit UnavailableClipboardSnapshot(std::string reason) : m_reason(std::move(reason)) {}

    // Told none, on a later turn.
    Subscription read(Done done) override;
    void offer(const ClipboardSnapshot&) override {}
    bool ownsClipboard() override { return false; }
    std::string unavailableReason() override { return m_reason; }

private:
    std::string m_reason;
};

} // namespace wordlark::wayland
