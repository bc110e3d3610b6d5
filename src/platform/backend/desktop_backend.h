#pragma once

#include <string_view>
#include <vector>

namespace wordlark {

class PortKit;
struct DesktopProbe;
struct PortProvider;

enum class DisplayServer { x11, wayland };

// One desktop Wordlark has ports for, contributed by the desktop's folder and
// listed once in the registry (src/app/desktop_backends.cpp). It tells from
// the probe whether the session is its desktop, and builds the ports that
// are its own; the ports every desktop shares are DesktopPlatform's.
class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;

    // As WORDLARK_PLATFORM names it and the log writes it.
    virtual std::string_view name() const = 0;
    virtual DisplayServer displayServer() const = 0;
    // Whether the session the probe describes is this back-end's desktop.
    virtual bool appliesTo(const DesktopProbe& probe) const = 0;
    // The Wayland globals it tells its compositor by, for the log.
    virtual std::vector<std::string_view> telltales() const { return {}; }
    // Its ways of typing into other windows and of knowing them, for every
    // Wayland back-end; none where it brings none.
    virtual const PortProvider* keys() const { return nullptr; }
    virtual const PortProvider* windows() const { return nullptr; }
    // Builds its own ports into the kit, which holds the shared Wayland
    // connection and the chosen keys and windows already (on Wayland). False
    // when the display server cannot be reached.
    virtual bool build(PortKit& kit) const = 0;
};

} // namespace wordlark
