#pragma once

#include "observer_list.h"
#include "target_application.h"

#include <memory>
#include <string>

namespace wordlark {

// Brings the target application to the front and, once the desktop reports it
// active, posts one paste keystroke there: the chord that pastes in a window
// of its class. No delay and no time-out: a paste waits until the target
// comes or the next paste replaces it.
class PasteService : public std::enable_shared_from_this<PasteService> {
public:
    static std::shared_ptr<PasteService> create();

    PasteService(const PasteService&) = delete;
    PasteService& operator=(const PasteService&) = delete;

    // Returns at once. The keystroke is posted inside the call when the target
    // is already active, else later on the main thread. The text is what the
    // clipboard holds; a chord that pastes the primary selection gets it there
    // too, just before it is sent.
    void paste(const TargetApplication& target, std::string text);

    // Whether an activation handler is waiting for a target.
    bool isWaiting() const { return static_cast<bool>(m_activationObserver); }

private:
    PasteService() = default;

    static void sendPasteKeystroke(const TargetApplication& target, const std::string& text);

    Subscription m_activationObserver;
};

} // namespace wordlark
