#pragma once

#include "observer_list.h"
#include "port.h"
#include "target_application.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace wordlark {

// Which application is in front, activation requests and activation reports.
class WorkspacePort : public Port {
public:
    // The application in front now, or none.
    virtual std::optional<TargetApplication> frontmostApplication() = 0;
    // Whether the target is the active application right now.
    virtual bool isActive(const TargetApplication& target) = 0;
    // Whether the target's window still exists: one closed since it was in
    // front can receive nothing.
    virtual bool isOpen(const TargetApplication& target) = 0;
    // Asks the target to come to the front; false when the request is refused.
    // The activation itself is reported later through activations().
    virtual bool activate(const TargetApplication& target) = 0;
    // Told on the main thread once for every application that becomes active.
    virtual ObserverList<const TargetApplication&>& activations() = 0;
    // Calls back on the main thread once the workspace knows the window in
    // front and brings Wordlark's windows forward as they appear; nothing
    // once the subscription has ended. Where that holds from the start, the
    // call back comes inside the call.
    [[nodiscard]] virtual Subscription whenReady(std::function<void()> done)
    {
        done();
        return {};
    }
    // Whether activations are reported as they happen. Without, the
    // application in front has to be asked for when it matters.
    virtual bool reportsActivations() = 0;
    // Whether the window (or one inside it) holds the keyboard focus now.
    virtual bool holdsKeyboard(std::uint64_t windowId) = 0;
    // Whether targets come with their window class (X11's WM_CLASS, a
    // Wayland app_id). Where the desktop tells nothing of other programs'
    // windows, no target has one, and none is told by it.
    virtual bool tellsWindowClasses() { return true; }
    // Whether the window belongs to the target's program (a window X11 names
    // as the reader of the clipboard, say); false where nothing tells.
    virtual bool belongsToTarget(const TargetApplication& /*target*/, std::uint64_t /*windowId*/)
    {
        return false;
    }
    // Calls back on the main thread once the target has handled every event
    // the desktop sent it before this call, the clipboard's change of owner
    // among them; nothing once the subscription has ended. Where the desktop
    // offers no way to ask, the call back comes inside the call.
    [[nodiscard]] virtual Subscription whenCaughtUp(const TargetApplication& target,
                                                    std::function<void()> done)
    {
        static_cast<void>(target);
        done();
        return {};
    }
};

} // namespace wordlark
