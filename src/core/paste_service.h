#pragma once

#include "clipboard_restore_service.h"
#include "observer_list.h"
#include "paste_chord.h"
#include "target_application.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// Brings the target application to the front and, once the desktop reports it
// active and it has caught up with the clipboard's new owner, posts one paste
// keystroke there: the chord that pastes in a window of its class. A target
// that does not get that far within a bound gets nothing: the paste is
// dropped, logged, and the user told that the text waits on the clipboard.
// Keys typed into a window long after the user left it would paste whatever
// the clipboard holds by then.
class PasteService : public std::enable_shared_from_this<PasteService> {
public:
    // Well above the slowest paste measured on the window managers and
    // compositors Wordlark is tested with (bench/open_latency.cpp: the
    // longest Return until the text arrived was 18 ms on X11, 26 ms under
    // sway, 54 ms under KWin and 205 ms under mutter, whose 150 ms settle
    // it includes), short enough that the user is still looking at the
    // target.
    static constexpr std::chrono::milliseconds activationBound{1000};

    // Told how a paste ended: none once the keys were sent, else why it was
    // dropped.
    using Done = std::function<void(const std::optional<std::string>& dropped)>;

    static std::shared_ptr<PasteService> create();

    PasteService(const PasteService&) = delete;
    PasteService& operator=(const PasteService&) = delete;

    // Returns at once; the keystroke follows on the main thread. A paste
    // still waiting is replaced. The text is what the clipboard holds; a
    // chord that pastes the primary selection gets it there too, inside the
    // call: a Wayland compositor takes a selection only from the program
    // that holds the keyboard, as the panel still does then.
    void paste(const TargetApplication& target, const std::string& text, Done done = {});

    // Whether a paste is waiting for its target.
    bool isWaiting() const { return static_cast<bool>(m_deadline); }

    // What gives the user's clipboard back once a paste's text was taken.
    ClipboardRestoreService& clipboardRestore() { return m_clipboardRestore; }

private:
    PasteService() = default;

    // The target is in front: the keys go once it has caught up.
    void sendOnceCaughtUp(const TargetApplication& target, PasteChord chord);
    // Ends the wait without a keystroke; the user hears of it unless a newer
    // paste took its place.
    void drop(std::string_view reason, bool tellUser);
    // The chord that pastes in the target, as the keymap can type it.
    static PasteChord chordFor(const TargetApplication& target);
    void sendPasteKeystroke(const TargetApplication& target, PasteChord chord);
    // Logs the target's taking of the text, when it comes within the bound:
    // the log then tells a paste that landed from one that was lost. Either
    // way the clipboard may then be given back.
    void watchForRead(const TargetApplication& target);

    // Present while a paste waits; its end drops the paste.
    Subscription m_deadline;
    // Told once how the paste waiting now ends.
    Done m_done;
    // Present while the paste waits for the target's activation...
    Subscription m_activationObserver;
    // ...then for the target to catch up.
    Subscription m_catchUp;
    // After the keys: for the target to take the text, until the bound.
    Subscription m_readObserver;
    Subscription m_readDeadline;
    // Counts the pastes, so that what follows one never acts on a newer one.
    std::uint64_t m_pastes = 0;
    ClipboardRestoreService m_clipboardRestore;
};

} // namespace wordlark
