#include "desktop_platform.h"

#include "app_logger.h"
#include "compositor_hot_key.h"
#include "dbus_notifications.h"
#include "fallback_hot_key.h"
#include "global_shortcuts_hot_key.h"
#include "gnome_hot_key.h"
#include "gnome_shell_version.h"
#include "input_method_input_source.h"
#include "kde_accessibility.h"
#include "kde_fake_input_keystroke.h"
#include "kde_layouts_input_source.h"
#include "kwin_workspace.h"
#include "mutter_remote_desktop.h"
#include "mutter_workspace.h"
#include "platform.h"
#include "qt_clipboard.h"
#include "qt_file_opener.h"
#include "qt_main_queue.h"
#include "qt_preferences.h"
#include "remote_desktop_accessibility.h"
#include "remote_desktop_keystroke.h"
#include "sway_input_source.h"
#include "sway_ipc.h"
#include "unavailable_input_source.h"
#include "wayland_accessibility.h"
#include "wayland_display.h"
#include "wayland_key_monitor.h"
#include "wayland_keystroke.h"
#include "wayland_workspace.h"
#include "x11_accessibility.h"
#include "x11_display.h"
#include "x11_hot_key.h"
#include "x11_input_source.h"
#include "x11_key_monitor.h"
#include "x11_keystroke.h"
#include "x11_selection_requests.h"
#include "x11_workspace.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QtGlobal>
#include <cstdio>

namespace wordlark {

namespace {

constexpr const char* noDisplayMessage = "wordlark: needs an X11 display (DISPLAY) or a Wayland "
                                         "compositor (WAYLAND_DISPLAY)\n";

// Wayland compositors other than wlroots ones reach Wordlark through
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

// Layouts are switched through sway's IPC; other wlroots compositors offer
// no common way.
std::unique_ptr<InputSourcePort> waylandLayouts()
{
    if (auto socket = wayland::SwayIpc::socketPathFromEnvironment())
        return std::make_unique<wayland::SwayInputSource>(std::move(socket));
    return std::make_unique<wayland::UnavailableInputSource>(
        "This compositor offers no way to switch the keyboard layout: the panel keeps the one "
        "in use.");
}

} // namespace

namespace {

struct X11PortSet {
    explicit X11PortSet(std::unique_ptr<x11::X11Display> x11Display)
        : display(std::move(x11Display)), selectionRequests(*display),
          clipboard([this] { return selectionRequests.currentRequestor(); }),
          accessibility(display->connection()), workspace(*display), keystroke(*display),
          layouts(*display), hotKey(*display), keyMonitor(*display)
    {
    }

    // First in, last out: every X11 port uses it.
    std::unique_ptr<x11::X11Display> display;
    QtPreferences preferences;
    // Who reads the clipboard, as the X server tells.
    x11::X11SelectionRequests selectionRequests;
    QtClipboard clipboard;
    x11::X11Accessibility accessibility;
    x11::X11Workspace workspace;
    x11::X11Keystroke keystroke;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    DbusNotifications notifications;
    x11::X11InputSource layouts;
    // Fcitx 5 or IBus when one runs, else the keyboard groups above.
    input_method::InputMethodInputSource inputSource{layouts};
    x11::X11HotKey hotKey;
    x11::X11KeyMonitor keyMonitor;
};

struct WaylandPortSet {
    explicit WaylandPortSet(std::unique_ptr<wayland::WaylandDisplay> waylandDisplay)
        : display(std::move(waylandDisplay)), workspace(*display), keystroke(*display),
          accessibility(keystroke), layouts(waylandLayouts())
    {
    }

    // First in, last out: the ports' objects live on its connection.
    std::unique_ptr<wayland::WaylandDisplay> display;
    QtPreferences preferences;
    QtClipboard clipboard;
    wayland::WaylandWorkspace workspace;
    wayland::WaylandKeystroke keystroke;
    wayland::WaylandAccessibility accessibility;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    DbusNotifications notifications;
    std::unique_ptr<InputSourcePort> layouts;
    // Fcitx 5 or IBus when one runs, else the layouts above.
    input_method::InputMethodInputSource inputSource{*layouts};
    wayland::CompositorHotKey hotKey;
    wayland::WaylandKeyMonitor keyMonitor;
};

struct KwinPortSet {
    explicit KwinPortSet(std::unique_ptr<wayland::WaylandDisplay> waylandDisplay)
        : display(std::move(waylandDisplay)), workspace(bus), kdeLayouts(bus),
          keystroke(*display, kdeLayouts),
          accessibility(keystroke, QCoreApplication::applicationFilePath().toStdString()),
          layouts(kdeLayouts), hotKey(bus)
    {
    }

    // First in, last out: the ports' objects live on its connection.
    std::unique_ptr<wayland::WaylandDisplay> display;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QtPreferences preferences;
    QtClipboard clipboard;
    wayland::KwinWorkspace workspace;
    // KWin's layouts as it last told them: the keystroke's key for v, and the
    // input sources.
    wayland::KdeKeyboardLayouts kdeLayouts;
    wayland::KdeFakeInputKeystroke keystroke;
    wayland::KdeAccessibility accessibility;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    DbusNotifications notifications;
    wayland::KdeLayoutsInputSource layouts;
    // Fcitx 5 or IBus when one runs, else KWin's layouts.
    input_method::InputMethodInputSource inputSource{layouts};
    wayland::GlobalShortcutsHotKey hotKey;
    wayland::WaylandKeyMonitor keyMonitor;
};

// Mutter offers ordinary clients neither other programs' windows nor
// typing: GNOME's remote desktop service types, and the previous window is
// the one target.
struct GnomePortSet {
    explicit GnomePortSet(std::unique_ptr<wayland::WaylandDisplay> waylandDisplay)
        : display(std::move(waylandDisplay)),
          remoteDesktop(bus),
          keystroke(remoteDesktop), accessibility(remoteDesktop)
    {
    }

    // First in, last out: the key monitor's objects live on its connection.
    std::unique_ptr<wayland::WaylandDisplay> display;
    QDBusConnection bus = QDBusConnection::sessionBus();
    QtPreferences preferences;
    QtClipboard clipboard;
    gnome::MutterWorkspace workspace{gnome::MutterWorkspace::settle, bus};
    // One session for the program's life: the first key of a new one is lost.
    gnome::MutterRemoteDesktop remoteDesktop;
    gnome::RemoteDesktopKeystroke keystroke;
    gnome::RemoteDesktopAccessibility accessibility;
    QtMainQueue mainQueue;
    QtFileOpener fileOpener;
    DbusNotifications notifications;
    // GNOME offers no way to switch the input source.
    wayland::UnavailableInputSource layouts{
        "GNOME offers programs no way to switch the input source: the panel keeps the one in "
        "use."};
    // Fcitx 5 or IBus when one runs.
    input_method::InputMethodInputSource inputSource{layouts};
    // GNOME 48 and later offer the portal's global shortcuts; older GNOME
    // runs a custom shortcut of its own.
    wayland::GlobalShortcutsHotKey portalHotKey{bus};
    gnome::GnomeHotKey customShortcut;
    wayland::FallbackHotKey portalFirst{portalHotKey, customShortcut};
    gnome::GnomeShellHotKey hotKey{bus, portalFirst, customShortcut};
    wayland::WaylandKeyMonitor keyMonitor;
};

template <typename Set> PlatformPorts portsOf(Set& set)
{
    return {
        .preferences = &set.preferences,
        .clipboard = &set.clipboard,
        .accessibility = &set.accessibility,
        .workspace = &set.workspace,
        .keystroke = &set.keystroke,
        .mainQueue = &set.mainQueue,
        .fileOpener = &set.fileOpener,
        .inputSource = &set.inputSource,
        .hotKey = &set.hotKey,
        .keyMonitor = &set.keyMonitor,
        .notifications = &set.notifications,
    };
}

} // namespace

// One of the sets, installed; the installation goes first.
struct DesktopPlatform::Ports {
    std::unique_ptr<X11PortSet> x11;
    std::unique_ptr<WaylandPortSet> wayland;
    std::unique_ptr<KwinPortSet> kwin;
    std::unique_ptr<GnomePortSet> gnome;
    std::optional<Platform::Installation> installation;
};

DesktopPlatform::Preparation::Preparation() = default;
DesktopPlatform::Preparation::~Preparation() = default;
DesktopPlatform::Preparation::Preparation(Preparation&&) noexcept = default;
DesktopPlatform::Preparation&
DesktopPlatform::Preparation::operator=(Preparation&&) noexcept = default;

DesktopPlatform::Session DesktopPlatform::sessionFrom(std::string_view waylandDisplay,
                                                      std::string_view sessionType)
{
    return !waylandDisplay.empty() || sessionType == "wayland" ? Session::wayland : Session::x11;
}

DesktopPlatform::PortSet DesktopPlatform::portSetFor(Session session, std::string_view requested,
                                                     Compositor compositor,
                                                     std::string_view qtPlatform)
{
    const PortSet native = compositor == Compositor::kwin     ? PortSet::kwin
                           : compositor == Compositor::mutter ? PortSet::gnome
                                                              : PortSet::wlroots;
    if (requested == "x11")
        return PortSet::x11;
    if (requested == "wayland")
        return native;
    if (session == Session::x11 || compositor == Compositor::other)
        return PortSet::x11;
    return qtPlatform.empty() || qtPlatform.starts_with("wayland") ? native : PortSet::x11;
}

std::optional<DesktopPlatform::Preparation> DesktopPlatform::prepare()
{
    const std::string requested = environment("WORDLARK_PLATFORM");
    if (!requested.empty() && requested != "x11" && requested != "wayland")
        std::fprintf(stderr,
                     "wordlark: WORDLARK_PLATFORM is \"%s\"; it can be x11 or wayland; choosing "
                     "by the session\n",
                     requested.c_str());
    const Session session =
        sessionFrom(environment("WAYLAND_DISPLAY"), environment("XDG_SESSION_TYPE"));
    const std::string qtPlatform = environment("QT_QPA_PLATFORM");

    Preparation preparation;
    // What the compositor offers, asked on a connection of Wordlark's own:
    // its name alone would say little.
    std::unique_ptr<wayland::WaylandDisplay> connection =
        session == Session::wayland || requested == "wayland" ? wayland::WaylandDisplay::connect()
                                                              : nullptr;
    const Compositor compositor = !connection               ? Compositor::other
                                  : connection->isWlroots() ? Compositor::wlroots
                                  : connection->isKwin()    ? Compositor::kwin
                                  : connection->isMutter()  ? Compositor::mutter
                                                            : Compositor::other;
    const PortSet ports = portSetFor(session, requested, compositor, qtPlatform);
    if (ports != PortSet::x11) {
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
        preparation.m_compositorDrawsDecorations = connection->drawsDecorations();
        preparation.m_wayland = std::move(connection);
        preparation.m_compositor = compositor;
        return preparation;
    }

    // A platform the user chose is left alone.
    if (qtPlatform.empty()) {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fputs(noDisplayMessage, stderr);
            return std::nullopt;
        }
        if (session == Session::wayland)
            qputenv("QT_QPA_PLATFORM", "xcb");
    }
    preparation.m_throughXwayland =
        session == Session::wayland && qgetenv("QT_QPA_PLATFORM").startsWith("xcb");
    if (preparation.m_throughXwayland)
        std::fputs(xwaylandMessage, stderr);
    return preparation;
}

std::unique_ptr<DesktopPlatform> DesktopPlatform::install(Preparation preparation)
{
    // Before any window is shown, and before any program is started.
    const bool withoutQtDecorations = preparation.m_buffers.settle();
    if (preparation.m_wayland && QGuiApplication::platformName() != QLatin1String("wayland")) {
        std::fputs("wordlark: Qt's Wayland platform is missing (qt6-wayland); running through "
                   "XWayland\n",
                   stderr);
        preparation.m_wayland.reset();
        preparation.m_throughXwayland = true;
    }
    if (preparation.m_wayland) {
        preparation.m_wayland->startReading();
        auto ports = std::make_unique<Ports>();
        if (preparation.m_compositor == Compositor::kwin) {
            ports->kwin = std::make_unique<KwinPortSet>(std::move(preparation.m_wayland));
            ports->installation.emplace(portsOf(*ports->kwin));
        } else if (preparation.m_compositor == Compositor::mutter) {
            ports->gnome = std::make_unique<GnomePortSet>(std::move(preparation.m_wayland));
            ports->installation.emplace(portsOf(*ports->gnome));
        } else {
            ports->wayland = std::make_unique<WaylandPortSet>(std::move(preparation.m_wayland));
            ports->installation.emplace(portsOf(*ports->wayland));
        }
        auto platform = std::unique_ptr<DesktopPlatform>(new DesktopPlatform(std::move(ports)));
        platform->m_ownTitleBars =
            withoutQtDecorations && !preparation.m_compositorDrawsDecorations;
        return platform;
    }
    auto display = x11::X11Display::fromQt();
    if (!display) {
        std::fputs(noDisplayMessage, stderr);
        return nullptr;
    }
    auto ports = std::make_unique<Ports>();
    ports->x11 = std::make_unique<X11PortSet>(std::move(display));
    ports->installation.emplace(portsOf(*ports->x11));
    auto platform = std::unique_ptr<DesktopPlatform>(new DesktopPlatform(std::move(ports)));
    if (preparation.m_throughXwayland)
        AppLogger::shared().log(xwaylandLogLine);
    return platform;
}

DesktopPlatform::DesktopPlatform(std::unique_ptr<Ports> ports) : m_ports(std::move(ports)) {}

void DesktopPlatform::useActivationToken(const QByteArray& token)
{
    // Qt's Wayland platform hands the variable's token to the compositor
    // with the next activation request, then forgets it.
    if (!m_ports->x11 && !token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token);
}

DesktopPlatform::~DesktopPlatform() = default;

} // namespace wordlark
