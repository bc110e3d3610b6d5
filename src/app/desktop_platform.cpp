#include "desktop_platform.h"

#include "app_logger.h"
#include "dbus_notifications.h"
#include "desktop_backend.h"
#include "desktop_backends.h"
#include "input_method_input_source.h"
#include "platform.h"
#include "port_kit.h"
#include "qt_clipboard.h"
#include "qt_file_opener.h"
#include "qt_main_queue.h"
#include "qt_preferences.h"
#include "wayland_display.h"

#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>

namespace wordlark {

namespace {

constexpr const char* noDisplayMessage = "wordlark: needs an X11 display (DISPLAY) or a Wayland "
                                         "compositor (WAYLAND_DISPLAY)\n";

// Wayland compositors no Wayland back-end serves reach Wordlark through
// XWayland, which serves X11 windows only.
constexpr const char* xwaylandMessage =
    "wordlark: Wayland session: running through XWayland; the hot key and the paste reach X11 "
    "windows only\n";
constexpr const char* xwaylandLogLine =
    "wayland session: running through xwayland, hot key and paste reach x11 windows only";

std::string environment(const char* name)
{
    return qgetenv(name).toStdString();
}

// The ports every desktop shares, built after the back-end's.
struct SharedPorts {
    explicit SharedPorts(PortKit& kit)
        : clipboard(kit.clipboardReader), inputSource(*kit.ports.layouts)
    {
    }

    QtPreferences preferences;
    QtClipboard clipboard;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    DbusNotifications notifications;
    // Fcitx 5 or IBus when one runs, else the back-end's layouts.
    input_method::InputMethodInputSource inputSource;
};

} // namespace

// The back-end's kit, then the shared ports, then the installation: each
// goes before what it uses.
struct DesktopPlatform::Ports {
    PortKit kit;
    std::optional<SharedPorts> shared;
    std::optional<Platform::Installation> installation;
};

DesktopPlatform::Preparation::Preparation() = default;
DesktopPlatform::Preparation::~Preparation() = default;
DesktopPlatform::Preparation::Preparation(Preparation&&) noexcept = default;
DesktopPlatform::Preparation&
DesktopPlatform::Preparation::operator=(Preparation&&) noexcept = default;

DisplayServer DesktopPlatform::sessionFrom(std::string_view waylandDisplay,
                                           std::string_view sessionType)
{
    return !waylandDisplay.empty() || sessionType == "wayland" ? DisplayServer::wayland
                                                               : DisplayServer::x11;
}

std::optional<DesktopPlatform::Preparation> DesktopPlatform::prepare()
{
    const BackendRegistry& backends = desktopBackends();
    const std::string requested = environment("WORDLARK_PLATFORM");
    if (!requested.empty() && !backends.accepts(requested))
        std::fprintf(stderr,
                     "wordlark: WORDLARK_PLATFORM is \"%s\"; it can be %s; choosing by the "
                     "session\n",
                     requested.c_str(), backends.acceptedNames().c_str());
    const DisplayServer session =
        sessionFrom(environment("WAYLAND_DISPLAY"), environment("XDG_SESSION_TYPE"));
    const std::string qtPlatform = environment("QT_QPA_PLATFORM");

    Preparation preparation;
    // What the compositor offers, asked on a connection of Wordlark's own:
    // its name alone would say little.
    const DesktopBackend* named = backends.find(requested);
    const bool askCompositor = session == DisplayServer::wayland || requested == "wayland" ||
                               (named && named->displayServer() == DisplayServer::wayland);
    std::unique_ptr<wayland::WaylandDisplay> connection =
        askCompositor ? wayland::WaylandDisplay::connect() : nullptr;
    if (connection)
        preparation.m_probe.wayland = connection->globals();
    preparation.m_choice = backends.choose(
        {.displayServer = session, .requested = requested, .qtPlatform = qtPlatform},
        preparation.m_probe);
    if (!preparation.m_choice.backend) {
        std::fputs(noDisplayMessage, stderr);
        return std::nullopt;
    }
    if (preparation.m_choice.backend->displayServer() == DisplayServer::wayland) {
        if (!connection) {
            std::fputs(noDisplayMessage, stderr);
            return std::nullopt;
        }
        // Without Qt's Wayland plugin, XWayland is better than nothing.
        if (qtPlatform.empty())
            qputenv("QT_QPA_PLATFORM", "wayland;xcb");
        // Qt needs no OpenGL for Wordlark's windows. Where the compositor
        // does not draw the decorations (mutter), the windows draw their own
        // title bars: Qt 6.4 draws them only with its OpenGL integration.
        preparation.m_buffers = SharedMemoryBuffers(true);
        preparation.m_wayland = std::move(connection);
        return preparation;
    }

    // A platform the user chose is left alone.
    if (qtPlatform.empty()) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fputs(noDisplayMessage, stderr);
            return std::nullopt;
        }
        if (session == DisplayServer::wayland)
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    preparation.m_throughXwayland =
        session == DisplayServer::wayland && qgetenv("QT_QPA_PLATFORM").startsWith("xcb");
    if (preparation.m_throughXwayland)
        std::fputs(xwaylandMessage, stderr);
    return preparation;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::install(Preparation preparation)
{
    const BackendRegistry& backends = desktopBackends();
    // Before any window is shown, and before any program is started.
    const bool withoutQtDecorations = preparation.m_buffers.settle();
    if (preparation.m_wayland && QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::fputs("wordlark: Qt's Wayland platform is missing (qt6-wayland); running through "
                   "XWayland\n",
                   stderr);
        preparation.m_wayland.reset();
        preparation.m_throughXwayland = true;
        preparation.m_choice = {backends.firstApplying(DisplayServer::x11, preparation.m_probe),
                                "qt's wayland platform missing"};
    }
    const DesktopBackend* backend = preparation.m_choice.backend;
    const bool onWayland = backend && backend->displayServer() == DisplayServer::wayland;

    auto ports = std::make_unique<Ports>();
    if (onWayland) {
        preparation.m_wayland->startReading();
        // First in, last out: the ports' objects live on its connection.
        ports->kit.share(std::move(preparation.m_wayland));
    }
    if (!backend || !backends.build(*backend, preparation.m_probe, ports->kit)) {
        std::fputs(noDisplayMessage, stderr);
        return nullptr;
    }
    if (!ports->kit.isComplete()) {
        std::fprintf(stderr, "wordlark: the %s back-end left a port unbuilt\n",
                     std::string(backend->name()).c_str());
        return nullptr;
    }
    PortKit& kit = ports->kit;
    SharedPorts& shared = ports->shared.emplace(kit);
    ports->installation.emplace(PlatformPorts{
        .preferences = &shared.preferences,
        .clipboard = &shared.clipboard,
        .clipboardSnapshot = kit.ports.clipboardSnapshot,
        .accessibility = kit.ports.accessibility,
        .workspace = kit.ports.workspace,
        .keystroke = kit.ports.keystroke,
        .mainQueue = &shared.mainQueue,
        .fileOpener = &shared.fileOpener,
        .inputSource = &shared.inputSource,
        .hotKey = kit.ports.hotKey,
        .keyMonitor = kit.ports.keyMonitor,
        .notifications = &shared.notifications,
    });

    auto platform = std::unique_ptr<DesktopPlatform>(new DesktopPlatform(std::move(ports)));
    platform->m_onWayland = onWayland;
    platform->m_ownTitleBars = onWayland && withoutQtDecorations &&
                               !preparation.m_probe.wayland->offers("zxdg_decoration_manager_v1");
    AppLogger::shared().log(backends.describe(preparation.m_choice, preparation.m_probe));
    if (preparation.m_throughXwayland)
        AppLogger::shared().log(xwaylandLogLine);
    return platform;
}

DesktopPlatform::DesktopPlatform(std::unique_ptr<Ports> ports) : m_ports(std::move(ports)) {}

void DesktopPlatform::useActivationToken(const QByteArray& token)
{
    // Qt's Wayland platform hands the variable's token to the compositor
    // with the next activation request, then forgets it.
    if (m_onWayland && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
}

DesktopPlatform::~DesktopPlatform() = default;

} // namespace wordlark
