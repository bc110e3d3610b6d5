#include "kwin_workspace.h"

#include "log_categories.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QMetaClassInfo>
#include <QRegularExpression>
#include <QWindow>

namespace wordlark::wayland {

namespace {

constexpr const char* objectPath = "/org/wordlark/KwinWorkspace";
constexpr const char* reportingScriptName = "wordlark-workspace";
constexpr const char* activatingScriptName = "wordlark-activate";

// The scripts are written for both KWin 5 (clients) and KWin 6 (windows).
constexpr const char* activateFunction = R"(function activate(window) {
    if ("activeWindow" in workspace)
        workspace.activeWindow = window;
    else
        workspace.activeClient = window;
}
)";

// %1 is Wordlark's
// bus name, %2 the object, %3 its interface, %4 Wordlark's process id.
// Wordlark's own windows are made active as they appear: they appear only
// when the user asked for them, and KWin's focus stealing prevention would
// otherwise keep the panel, which the desktop's shortcut service opens
// without an activation token, behind the window in front.
constexpr const char* reportingScript = R"((function () {
    const added = workspace.windowAdded || workspace.clientAdded;
    added.connect(function (window) { if (window.pid === %4) activate(window); });
    function call(method, window, withDetails) {
        const id = String(window.internalId);
        if (withDetails)
            callDBus("%1", "%2", "%3", method, id, String(window.resourceClass), String(window.pid));
        else
            callDBus("%1", "%2", "%3", method, id);
    }
    const activated = workspace.windowActivated || workspace.clientActivated;
    const removed = workspace.windowRemoved || workspace.clientRemoved;
    activated.connect(function (window) { if (window) call("activated", window, true); });
    removed.connect(function (window) { call("removed", window, false); });
    const active = workspace.activeWindow || workspace.activeClient;
    if (active)
        call("activated", active, true);
    callDBus("%1", "%2", "%3", "ready");
})();
)";

// %1 is KWin's id of the window.
constexpr const char* activatingScript = R"((function () {
    const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
    for (const window of windows) {
        if (String(window.internalId) === "%1")
            activate(window);
    }
})();
)";

// KWin's window ids are braced UUIDs; nothing else goes into a script.
bool isKwinId(const QString& text)
{
    static const QRegularExpression uuid(
        QStringLiteral("^\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-"
                       "[0-9a-fA-F]{12}\\}$"));
    return uuid.match(text).hasMatch();
}

// A unique bus name such as ":1.42".
bool isUniqueBusName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^:[0-9]+\\.[0-9]+$"));
    return name.match(text).hasMatch();
}

} // namespace

const char* KwinWorkspace::interfaceName() const
{
    const QMetaObject* meta = metaObject();
    return meta->classInfo(meta->indexOfClassInfo("D-Bus Interface")).value();
}

KwinWorkspace::KwinWorkspace(QDBusConnection bus) : m_bus(std::move(bus)), m_scripting(m_bus)
{
    if (!m_bus.isConnected() || !isUniqueBusName(m_bus.baseService()))
        return;
    if (const auto owner = m_bus.interface()->serviceOwner(QStringLiteral("org.kde.KWin"));
        owner.isValid())
        m_kwinOwner = owner.value();
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this,
            &KwinWorkspace::runPendingActivation);
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(fallbackDelay);
    connect(&m_fallback, &QTimer::timeout, this, &KwinWorkspace::sendPendingActivation);
    m_readyBound.setSingleShot(true);
    m_readyBound.setInterval(readyBound);
    connect(&m_readyBound, &QTimer::timeout, this, [this] {
        logFailure(lcKde, "KWin script loaded but not run");
        becomeReady();
    });
    if (m_kwinOwner.isEmpty() ||
        !m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots))
        return;
    // Nothing is reported until KWin runs the script, which KWin does a
    // moment after it has answered the call that starts it.
    m_ready = false;
    m_scripting.load(reportingScriptName,
                     (QString::fromLatin1(activateFunction) + QString::fromLatin1(reportingScript))
                         .arg(m_bus.baseService(), objectPath, QString::fromLatin1(interfaceName()),
                              QString::number(QCoreApplication::applicationPid())),
                     [this](const std::optional<QString>& failure) {
                         if (!failure) {
                             m_readyBound.start();
                             return;
                         }
                         logFailure(lcKde, "KWin script not loaded: " + failure->toStdString());
                         becomeReady();
                     });
}

KwinWorkspace::~KwinWorkspace()
{
    m_bus.unregisterObject(objectPath);
}

Subscription KwinWorkspace::whenReady(std::function<void()> done)
{
    if (m_ready) {
        done();
        return {};
    }
    return m_readiness.add(std::move(done));
}

void KwinWorkspace::becomeReady()
{
    if (m_ready)
        return;
    m_ready = true;
    m_readyBound.stop();
    m_readiness.notify();
}

std::optional<TargetApplication> KwinWorkspace::frontmostApplication()
{
    for (const auto& [kwinId, window] : m_windows)
        if (m_activeId == window.id)
            return window.application;
    return std::nullopt;
}

bool KwinWorkspace::isActive(const TargetApplication& target)
{
    // While one of Wordlark's windows is shown, no target is active, whatever
    // the last report said. KWin's reports come over the session bus and
    // trail what it sends Qt's Wayland connection, under load by some hundred
    // milliseconds, and Qt makes the panel its focus window only after a
    // round trip to KWin: keys typed quickly into the panel as it appears
    // reach it before either says it is active. A paste on Return then took
    // the target, still the last reported active, for the window in front,
    // and its keys went to the panel (WAYLAND_DEBUG traces of the KDE road
    // test, 3 of 30 pastes under load). Waiting instead for the report that
    // follows the panel's going puts the keys after KWin has given the target
    // the keyboard and the clipboard's offer.
    return !qtWindowShown() && m_activeId == target.windowId;
}

bool KwinWorkspace::isOpen(const TargetApplication& target)
{
    return kwinIdOf(target.windowId) != nullptr;
}

bool KwinWorkspace::activate(const TargetApplication& target)
{
    const QString* kwinId = kwinIdOf(target.windowId);
    if (!m_reporting || kwinId == nullptr)
        return false;
    m_pendingActivation = *kwinId;
    runPendingActivation();
    return true;
}

void KwinWorkspace::runPendingActivation()
{
    // KWin gives the keyboard back to the window the user came from as
    // Wordlark's let it go, and reports it at once (1-5 ms). The script is
    // for when KWin picks another window: it reaches KWin over the session
    // bus, which may overtake what Qt still sends on its Wayland connection
    // (a clipboard offered by a window that no longer has the keyboard is
    // refused), so it goes only once Wordlark's windows have let the keyboard
    // go and KWin has not brought the window back within a short while.
    if (m_pendingActivation.isEmpty() || QGuiApplication::focusWindow() != nullptr ||
        m_fallback.isActive())
        return;
    m_fallback.start();
}

void KwinWorkspace::sendPendingActivation()
{
    if (m_pendingActivation.isEmpty())
        return;
    m_scripting.load(activatingScriptName,
                     (QString::fromLatin1(activateFunction) + QString::fromLatin1(activatingScript))
                         .arg(m_pendingActivation),
                     [](const std::optional<QString>& failure) {
                         if (failure)
                             logFailure(lcKde, "KWin activation script not run: " +
                                                   failure->toStdString());
                     });
    m_pendingActivation.clear();
}

bool KwinWorkspace::holdsKeyboard(std::uint64_t windowId)
{
    return qtWindowHoldsKeyboard(windowId);
}

void KwinWorkspace::activated(const QString& kwinId, const QString& windowClass,
                              const QString& processId)
{
    if (!calledByKwin() || !isKwinId(kwinId))
        return;
    auto [entry, added] = m_windows.try_emplace(kwinId);
    Window& window = entry->second;
    if (added)
        window.id = m_nextId++;
    bool numeric = false;
    const int pid = processId.toInt(&numeric);
    window.application = {window.id, numeric && pid > 0 ? pid : 0,
                          windowClass.isEmpty() ? std::nullopt
                                                : std::optional(windowClass.toStdString())};
    m_activeId = window.id;
    if (m_pendingActivation == kwinId) {
        m_pendingActivation.clear();
        m_fallback.stop();
    }
    const TargetApplication application = window.application;
    m_activations.notify(application);
}

void KwinWorkspace::ready()
{
    if (!calledByKwin())
        return;
    m_reporting = true;
    becomeReady();
}

void KwinWorkspace::removed(const QString& kwinId)
{
    if (!calledByKwin())
        return;
    const auto found = m_windows.find(kwinId);
    if (found == m_windows.end())
        return;
    if (m_activeId == found->second.id)
        m_activeId.reset();
    m_windows.erase(found);
}

bool KwinWorkspace::calledByKwin() const
{
    return calledFromDBus() && message().service() == m_kwinOwner;
}

const QString* KwinWorkspace::kwinIdOf(std::uint64_t windowId) const
{
    for (const auto& [kwinId, window] : m_windows)
        if (window.id == windowId)
            return &kwinId;
    return nullptr;
}

} // namespace wordlark::wayland
