#pragma once

#include <memory>

namespace wordlark {

// The real implementations of core's ports on an X11 desktop, installed for
// the object's lifetime. Needs the QApplication to run on X11.
class DesktopPlatform {
public:
    // None when the application does not run on an X11 display.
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
