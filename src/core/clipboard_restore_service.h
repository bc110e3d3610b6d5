#pragma once

#include "clipboard_snapshot_port.h"
#include "preference_keys.h"
#include "subscription.h"

#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// Gives the user's clipboard back after a paste, when the setting is on:
// what the clipboard held before Wordlark put a prompt there, in every format
// its owner offered, is offered again once the target has read the prompt
// (or the paste's bound has passed). The clipboard is read when a paste may
// follow, while the user still types, so that Return never waits for it; a
// read not finished by the paste means nothing is given back. A restore never
// overwrites what another program put on the clipboard meanwhile.
class ClipboardRestoreService {
public:
    static constexpr std::string_view key = PreferenceKeys::restoreClipboard;

    ClipboardRestoreService() = default;
    ClipboardRestoreService(const ClipboardRestoreService&) = delete;
    ClipboardRestoreService& operator=(const ClipboardRestoreService&) = delete;

    // Whether the clipboard is given back: off unless the setting is stored
    // as true, and off where the desktop does not let Wordlark set the
    // clipboard without the keyboard. Read afresh on every call.
    static bool isEnabled();
    // Why the clipboard cannot be given back on this desktop; empty where it
    // can.
    static std::string unavailableReason();

    // A paste may follow: reads what the clipboard holds now, unless it holds
    // what Wordlark put there, which is the user's own clipboard only when it
    // was given back (and then already at hand). Switched on where the
    // desktop cannot give it back, the log says why.
    void takeSnapshot();
    // The prompt goes on the clipboard now: the snapshot is given back after
    // this paste, if it was read in time.
    void pasteStarting();
    // The target has read the prompt, or the paste's bound passed without it
    // saying so.
    void textTaken();

private:
    // Whether the setting is stored as true.
    static bool isSwitchedOn();
    // Drops the read under way and what was read.
    void forget();

    Subscription m_reading;
    // The user's clipboard, as last read.
    std::optional<ClipboardSnapshot> m_snapshot;
    // Whether the snapshot is to be given back after the paste under way.
    bool m_armed = false;
};

} // namespace wordlark
