#pragma once

#include "observer_list.h"
#include "target_application.h"

#include <chrono>
#include <memory>
#include <string>

namespace wordlark {

// Brings the target application to the front and, once the desktop reports it
// active, posts one paste keystroke there: the chord that pastes in a window
// of its class. A target that does not come back within a bound gets
// nothing: the paste is dropped, logged, and the user told that the text
// waits on the clipboard. Keys typed into a window long after the user left
// it would paste whatever the clipboard holds by then.
class PasteService : public std::enable_shared_from_this<PasteService> {
public:
    // Well above the slowest activation measured on the window managers and
    // compositors Wordlark is tested with (bench/activation_latency.cpp),
    // short enough that the user is still looking at the target.
    static constexpr std::chrono::milliseconds activationBound{1000};

    static std::shared_ptr<PasteService> create();

    PasteService(const PasteService&) = delete;
    PasteService& operator=(const PasteService&) = delete;

    // Returns at once. The keystroke is posted inside the call when the target
    // is already active, else later on the main thread. The text is what the
    // clipboard holds; a chord that pastes the primary selection gets it there
    // too, just before it is sent.
    void paste(const TargetApplication& target, std::string text);

    // Whether a paste is waiting for its target.
    bool isWaiting() const { return static_cast<bool>(m_activationObserver); }

private:
    PasteService() = default;

    // Ends the wait without a keystroke; the user hears of it unless a newer
    // paste took its place.
    void drop(std::string_view reason, bool tellUser);
    static void sendPasteKeystroke(const TargetApplication& target, const std::string& text);

    Subscription m_activationObserver;
    Subscription m_deadline;
};

} // namespace wordlark
