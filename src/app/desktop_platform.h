#pragma once

#include "backend_registry.h"
#include "desktop_probe.h"
#include "shared_memory_buffers.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <string_view>

namespace wordlark {

namespace wayland {
class WaylandDisplay;
}

// Chooses the back-end for the desktop session (see desktopBackends()),
// builds its ports and the ones every desktop shares, and installs them for
// the object's lifetime. Also what the display servers ask of Qt: its
// platform, shared-memory buffers on Wayland, activation tokens.
class DesktopPlatform {
public:
    // The session the environment describes: Wayland when WAYLAND_DISPLAY is
    // set or XDG_SESSION_TYPE is "wayland", else X11.
    static DisplayServer sessionFrom(std::string_view waylandDisplay, std::string_view sessionType);

    // What was learnt before the QApplication existed.
    class Preparation {
    public:
        Preparation();
        ~Preparation();
        Preparation(Preparation&&) noexcept;
        Preparation& operator=(Preparation&&) noexcept;

    private:
        friend class DesktopPlatform;
        // Set when a Wayland back-end serves: Wordlark's own connection.
        std::unique_ptr<wayland::WaylandDisplay> m_wayland;
        DesktopProbe m_probe;
        BackendRegistry::Choice m_choice;
        bool m_throughXwayland = false;
        // Qt's Wayland windows kept off OpenGL.
        SharedMemoryBuffers m_buffers;
    };

    // Before the QApplication exists: picks the back-end and Qt's platform
    // for the session. None, with the reason on standard error, when there
    // is no display the ports can use.
    static std::optional<Preparation> prepare();
    // After the QApplication exists; none when Qt does not run where the
    // ports were chosen for.
    static std::unique_ptr<DesktopPlatform> install(Preparation preparation);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Hands an activation token from the desktop to the next window that asks
    // for the keyboard (Wayland's xdg-activation); X11 has no use for it.
    void useActivationToken(const QByteArray& token);

    // Whether Wordlark's windows draw their own title bars: on Wayland
    // without Qt's decorations, where the compositor draws none either.
    bool windowsDrawOwnTitleBars() const { return m_ownTitleBars; }

private:
    struct Ports;
    explicit DesktopPlatform(std::unique_ptr<Ports> ports);

    std::unique_ptr<Ports> m_ports;
    bool m_onWayland = false;
    bool m_ownTitleBars = false;
};

} // namespace wordlark
