#include "desktop_backends.h"

#include "backend_registry.h"
#include "gnome_backend.h"
#include "kwin_backend.h"
#include "wlroots_backend.h"
#include "x11_backend.h"

namespace wordlark {

const BackendRegistry& desktopBackends()
{
    // One line a desktop. Order matters twice: the first back-end that
    // applies serves, and on Wayland the first way of typing and of knowing
    // windows the compositor offers is taken, whichever back-end serves.
    static const BackendRegistry registry({
        &wayland::wlrootsBackend(),
        &wayland::kwinBackend(),
        &gnome::gnomeBackend(),
        // Last: it serves every session, through XWayland where no Wayland
        // back-end does.
        &x11::x11Backend(),
    });
    return registry;
}

} // namespace wordlark
