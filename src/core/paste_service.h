#pragma once

#include "observer_list.h"
#include "target_application.h"

#include <memory>

namespace wordlark {

// Brings the target application to the front and, once the desktop reports it
// active, posts one paste keystroke there. No delay and no time-out: a paste
// waits until the target comes or the next paste replaces it.
class PasteService : public std::enable_shared_from_this<PasteService> {
public:
    static std::shared_ptr<PasteService> create();

    PasteService(const PasteService&) = delete;
    PasteService& operator=(const PasteService&) = delete;

    // Returns at once. The keystroke is posted inside the call when the target
    // is already active, else later on the main thread.
    void paste(const TargetApplication& target);

    // Whether an activation handler is waiting for a target.
    bool isWaiting() const { return static_cast<bool>(m_activationObserver); }

private:
    PasteService() = default;

    void sendPasteKeystroke();

    Subscription m_activationObserver;
};

} // namespace wordlark
