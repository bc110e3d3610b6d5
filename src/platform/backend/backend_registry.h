#pragma once

#include "desktop_backend.h"

#include <string>
#include <string_view>
#include <vector>

namespace wordlark {

class PortKit;
struct DesktopProbe;
struct PortProvider;

// The desktops' back-ends in the order they are tried, and the rule that
// picks one for a session: the user's choice first, then the first back-end
// of the session's display server that says the probe is its desktop; a
// Wayland session no Wayland back-end serves runs through XWayland on the
// first X11 back-end. On Wayland the keys and the windows are chosen on
// their own: the first way the compositor offers, in the back-ends' order.
class BackendRegistry {
public:
    explicit BackendRegistry(std::vector<const DesktopBackend*> backends);

    // The session as the environment describes it: its display server,
    // WORDLARK_PLATFORM and the QT_QPA_PLATFORM the user set (the ports
    // follow the platform Qt runs on).
    struct Session {
        DisplayServer displayServer = DisplayServer::x11;
        std::string_view requested;
        std::string_view qtPlatform;
    };
    struct Choice {
        const DesktopBackend* backend = nullptr;
        // Why, where not the probe alone: "WORDLARK_PLATFORM=x11", "x11
        // session"...
        std::string reason;
    };
    Choice choose(const Session& session, const DesktopProbe& probe) const;

    // The back-end WORDLARK_PLATFORM names; null for any other text.
    const DesktopBackend* find(std::string_view name) const;
    // Whether WORDLARK_PLATFORM may say it: "wayland" (the Wayland back-end
    // the compositor calls for, else the first) or a back-end's name.
    bool accepts(std::string_view requested) const;
    // Every name accepted, for a message: "wayland, wlroots, ... or x11".
    std::string acceptedNames() const;
    // The first back-end of the display server that applies; null when none.
    const DesktopBackend* firstApplying(DisplayServer displayServer,
                                        const DesktopProbe& probe) const;

    // The way of typing and the way of knowing windows a Wayland back-end
    // gets: the first offered, else its own, else the first there is.
    const PortProvider* keysFor(const DesktopBackend& chosen, const DesktopProbe& probe) const;
    const PortProvider* windowsFor(const DesktopBackend& chosen, const DesktopProbe& probe) const;

    // Builds the chosen back-end's ports into the kit: on Wayland the
    // windows and the keys first, then the back-end's own. False when the
    // back-end cannot reach its display server.
    bool build(const DesktopBackend& chosen, const DesktopProbe& probe, PortKit& kit) const;

    // The start-up log's line: the back-end, why, what the probe found that
    // bore on the choice, and on Wayland the keys and windows chosen.
    std::string describe(const Choice& choice, const DesktopProbe& probe) const;

private:
    using Way = const PortProvider* (DesktopBackend::*)() const;
    const PortProvider* providerFor(Way way, const DesktopBackend& chosen,
                                    const DesktopProbe& probe) const;
    void describeWay(Way way, const DesktopBackend& chosen, const DesktopProbe& probe,
                     std::vector<std::string>& found) const;

    std::vector<const DesktopBackend*> m_backends;
};

} // namespace wordlark
