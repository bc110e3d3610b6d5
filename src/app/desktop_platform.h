#pragma once

#include "shared_memory_buffers.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <string_view>

namespace wordlark {

namespace wayland {
class WaylandDisplay;
}

// Chooses the implementations of core's ports for the desktop session and
// installs them for the object's lifetime. The one place that knows which
// display servers Wordlark speaks to: X11, a wlroots compositor, KWin and
// mutter (GNOME) natively, and X11 windows through XWayland in other Wayland
// sessions.
class DesktopPlatform {
public:
    enum class Session { x11, wayland };
    // The Wayland compositors Wordlark has ports for, and the rest.
    enum class Compositor { wlroots, kwin, mutter, other };
    enum class PortSet { x11, wlroots, kwin, gnome };

    // The session the environment describes: Wayland when WAYLAND_DISPLAY is
    // set or XDG_SESSION_TYPE is "wayland", else X11.
    static Session sessionFrom(std::string_view waylandDisplay, std::string_view sessionType);
    // The ports for a session. `requested` is WORDLARK_PLATFORM ("x11" or
    // "wayland"; anything else chooses by itself), `compositor` what the
    // Wayland compositor turned out to be, `qtPlatform` the QT_QPA_PLATFORM
    // the user set: the ports follow the platform Qt runs on.
    static PortSet portSetFor(Session session, std::string_view requested, Compositor compositor,
                              std::string_view qtPlatform);

    // What was learnt before the QApplication existed.
    class Preparation {
    public:
        Preparation();
        ~Preparation();
        Preparation(Preparation&&) noexcept;
        Preparation& operator=(Preparation&&) noexcept;

    private:
        friend class DesktopPlatform;
        // Set when Wayland ports serve: Wordlark's own connection.
        std::unique_ptr<wayland::WaylandDisplay> m_wayland;
        Compositor m_compositor = Compositor::other;
        bool m_throughXwayland = false;
        // Qt's Wayland windows kept off OpenGL.
        SharedMemoryBuffers m_buffers;
        bool m_compositorDrawsDecorations = false;
    };

    // Before the QApplication exists: picks the ports and Qt's platform for
    // the session. None, with the reason on standard error, when there is no
    // display the ports can use.
    static std::optional<Preparation> prepare();
    // After the QApplication exists; none when Qt does not run where the
    // ports were chosen for.
    static std::unique_ptr<DesktopPlatform> install(Preparation preparation);
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;

    // Hands an activation token from the desktop to the next window that asks
    // for the keyboard (Wayland's xdg-activation); X11 has no use for it.
    void useActivationToken(const QByteArray& token);
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // Whether Wordlark's windows draw their own title bars: on Wayland
    // without Qt's decorations, where the compositor draws none either.
    bool windowsDrawOwnTitleBars() const { return m_ownTitleBars; }

private:
    struct Ports;
    explicit DesktopPlatform(std::unique_ptr<Ports> ports);

    std::unique_ptr<Ports> m_ports;
    bool m_ownTitleBars = false;
};

} // namespace wordlark
