#include "desktop_platform.h"

#include "platform.h"
#include "qt_clipboard.h"
#include "qt_file_opener.h"
#include "qt_main_queue.h"
#include "qt_preferences.h"
#include "x11_accessibility.h"
#include "x11_connection.h"
#include "x11_hot_key.h"
#include "x11_input_source.h"
#include "x11_key_monitor.h"
#include "x11_keystroke.h"
#include "x11_workspace.h"

namespace wordlark {

struct DesktopPlatform::Ports {
    explicit Ports(const x11::X11Connection& connection)
        : accessibility(connection.connection), workspace(connection),
          keystroke(connection.connection), inputSource(connection.connection),
          installation(PlatformPorts{
              .preferences = &preferences,
              .clipboard = &clipboard,
              .accessibility = &accessibility,
              .workspace = &workspace,
              .keystroke = &keystroke,
              .mainQueue = &mainQueue,
              .fileOpener = &fileOpener,
              .inputSource = &inputSource,
              .hotKey = &hotKey,
              .keyMonitor = &keyMonitor,
          })
    {
    }

    QtPreferences preferences;
    QtClipboard clipboard;
    x11::X11Accessibility accessibility;
    x11::X11Workspace workspace;
    x11::X11Keystroke keystroke;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    x11::X11InputSource inputSource;
    x11::X11HotKey hotKey;
    x11::X11KeyMonitor keyMonitor;
    Platform::Installation installation;
};

std::unique_ptr<DesktopPlatform> DesktopPlatform::install()
{
    const auto connection = x11::X11Connection::fromQt();
    if (!connection)
        return nullptr;
    return std::unique_ptr<DesktopPlatform>(
        new DesktopPlatform(std::make_unique<Ports>(*connection)));
}

DesktopPlatform::DesktopPlatform(std::unique_ptr<Ports> ports) : m_ports(std::move(ports)) {}

DesktopPlatform::~DesktopPlatform() = default;

} // namespace wordlark
