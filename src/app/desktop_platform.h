#pragma once

#include <memory>
#include <string_view>

namespace wordlark {

// Chooses the implementations of core's ports for the desktop session and
// installs them for the object's lifetime. The one place that knows which
// display servers Wordlark speaks to: X11 today, and X11 windows through
// XWayland in a Wayland session.
class DesktopPlatform {
public:
    enum class Session { x11, wayland };

    // The session the environment describes: Wayland when WAYLAND_DISPLAY is
    // set or XDG_SESSION_TYPE is "wayland", else X11.
    static Session sessionFrom(std::string_view waylandDisplay, std::string_view sessionType);

    // Before the QApplication exists: picks Qt's platform for the session.
    // False, with the reason on standard error, when there is no display the
    // ports can use.
    static bool prepare();
    // After the QApplication exists; none when Qt does not run on X11.
    static std::unique_ptr<DesktopPlatform> install();
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

private:
    struct Ports;
    explicit DesktopPlatform(std::unique_ptr<Ports> ports);

    std::unique_ptr<Ports> m_ports;
};

} // namespace wordlark
