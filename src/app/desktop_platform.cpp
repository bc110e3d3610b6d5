#include "desktop_platform.h"

#include "app_logger.h"
#include "input_method_input_source.h"
#include "platform.h"
#include "qt_clipboard.h"
#include "qt_file_opener.h"
#include "qt_main_queue.h"
#include "qt_preferences.h"
#include "x11_accessibility.h"
#include "x11_display.h"
#include "x11_hot_key.h"
#include "x11_input_source.h"
#include "x11_key_monitor.h"
#include "x11_keystroke.h"
#include "x11_workspace.h"

#include <QtGlobal>
#include <cstdio>

namespace wordlark {

namespace {

constexpr const char* noDisplayMessage = "wordlark: needs an X11 display (DISPLAY)\n";

// Until Wordlark speaks Wayland itself, a Wayland session reaches it through
// XWayland, which serves X11 windows only.
constexpr const char* xwaylandMessage =
    "wordlark: Wayland session: running through XWayland; the hot key and the paste reach X11 "
    "windows only\n";
constexpr const char* xwaylandLogLine =
    "wayland session: running through xwayland, hot key and paste reach x11 windows only";

bool runsThroughXwayland()
{
    return DesktopPlatform::sessionFrom(qgetenv("WAYLAND_DISPLAY").toStdString(),
                                        qgetenv("XDG_SESSION_TYPE").toStdString()) ==
           DesktopPlatform::Session::wayland;
}

} // namespace

struct DesktopPlatform::Ports {
    explicit Ports(std::unique_ptr<x11::X11Display> x11Display)
        : display(std::move(x11Display)), accessibility(display->connection()), workspace(*display),
          keystroke(*display), inputSource(*display), hotKey(*display), keyMonitor(*display),
          installation(PlatformPorts{
              .preferences = &preferences,
              .clipboard = &clipboard,
              .accessibility = &accessibility,
              .workspace = &workspace,
              .keystroke = &keystroke,
              .mainQueue = &mainQueue,
              .fileOpener = &fileOpener,
              .inputSource = &inputMethods,
              .hotKey = &hotKey,
              .keyMonitor = &keyMonitor,
          })
    {
    }

    // First in, last out: every X11 port uses it.
    std::unique_ptr<x11::X11Display> display;
    QtPreferences preferences;
    QtClipboard clipboard;
    x11::X11Accessibility accessibility;
    x11::X11Workspace workspace;
    x11::X11Keystroke keystroke;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    x11::X11InputSource inputSource;
    // Fcitx 5 or IBus when one runs, else the keyboard groups above.
    input_method::InputMethodInputSource inputMethods{inputSource};
    x11::X11HotKey hotKey;
    x11::X11KeyMonitor keyMonitor;
    Platform::Installation installation;
};

DesktopPlatform::Session DesktopPlatform::sessionFrom(std::string_view waylandDisplay,
                                                      std::string_view sessionType)
{
    return !waylandDisplay.empty() || sessionType == "wayland" ? Session::wayland : Session::x11;
}

bool DesktopPlatform::prepare()
{
    // A platform the user chose is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fputs(noDisplayMessage, stderr);
            return false;
        }
        if (runsThroughXwayland())
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    if (runsThroughXwayland() && qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        std::fputs(xwaylandMessage, stderr);
    return true;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::install()
{
    auto display = x11::X11Display::fromQt();
    if (!display) {
        std::fputs(noDisplayMessage, stderr);
        return nullptr;
    }
    auto platform = std::unique_ptr<DesktopPlatform>(
        new DesktopPlatform(std::make_unique<Ports>(std::move(display))));
    if (runsThroughXwayland())
        AppLogger::shared().log(xwaylandLogLine);
    return platform;
}

DesktopPlatform::DesktopPlatform(std::unique_ptr<Ports> ports) : m_ports(std::move(ports)) {}

DesktopPlatform::~DesktopPlatform() = default;

} // namespace wordlark
