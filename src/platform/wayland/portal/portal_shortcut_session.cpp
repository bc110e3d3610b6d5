#include "portal_shortcut_session.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QTimer>

namespace wordlark::wayland {

namespace {

constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* sessionToken = "wordlark";
// A portal that is not running yet takes a few hundred milliseconds to start,
// and its desktop's backend, started on the first request, may take
// seconds more on a busy machine (over 3 s seen while building).
constexpr int callMilliseconds = 3000;
constexpr int responseMilliseconds = 10000;
// BindShortcuts is where a desktop may ask the user to confirm the key
// (Plasma 6, GNOME 48): give them time to read.
constexpr int userAnswerMilliseconds = 60000;

// (id, {description, preferred_trigger}) as the portal reads a shortcut.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

using PortalShortcuts = QList<PortalShortcut>;

void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)registered;
}

// The shortcut's entry in the portal's answer; none when it is not there.
std::optional<PortalShortcut> shortcutIn(const QVariantMap& results, const QString& id)
{
    const auto found = results.value("shortcuts");
    if (!found.canConvert<QDBusArgument>())
        return std::nullopt;
    const auto shortcuts = qdbus_cast<PortalShortcuts>(qvariant_cast<QDBusArgument>(found));
    for (const auto& shortcut : shortcuts) {
        if (shortcut.id == id)
            return shortcut;
    }
    return std::nullopt;
}

// KDE answers with the key it gave the shortcut; none (an empty
// description) when another shortcut holds the combination.
std::optional<HotKeyRefusal> refusalOf(const PortalShortcut& shortcut)
{
    if (!shortcut.properties.contains("trigger_description") ||
        !shortcut.properties.value("trigger_description").toString().isEmpty())
        return std::nullopt;
    return HotKeyRefusal::heldByAnotherProgram;
}

} // namespace

PortalShortcutSession::Opening PortalShortcutSession::open(QDBusConnection bus,
                                                           const QString& trigger,
                                                           std::function<void()> onActivated)
{
    if (!bus.isConnected())
        return HotKeyRefusal::noShortcutService;
    registerTypes();
    // The id carries the trigger: KDE keeps the key it first gave an id and
    // takes a new preferred trigger for it as no change.
    const QString shortcutId = "open-panel " + trigger;
    auto session = std::unique_ptr<PortalShortcutSession>(
        new PortalShortcutSession(bus, shortcutId, std::move(onActivated)));
    const PortalShortcuts shortcuts{{shortcutId,
                                     {{"description", QStringLiteral("Open the Wordlark panel")},
                                      {"preferred_trigger", trigger}}}};
    // Listening before asking: an activation may follow the answer at once.
    bus.connect(portalService, portalPath, shortcutsInterface, "Activated", session.get(),
                SLOT(handleActivated(QDBusMessage)));
    const auto created = session->request("CreateSession", {},
                                          {{"session_handle_token", QString(sessionToken)},
                                           {"shortcuts", QVariant::fromValue(shortcuts)}},
                                          responseMilliseconds);
    if (const auto* refusal = std::get_if<HotKeyRefusal>(&created))
        return *refusal;
    const Response& creation = std::get<Response>(created);
    if (creation.code != 0)
        return HotKeyRefusal::refusedByDesktop;
    session->m_sessionHandle = creation.results.value("session_handle").toString();
    if (session->m_sessionHandle.isEmpty())
        return HotKeyRefusal::noShortcutService;
    if (const auto shortcut = shortcutIn(creation.results, shortcutId)) {
        if (const auto refusal = refusalOf(*shortcut))
            return *refusal;
        return session;
    }
    const auto bound =
        session->request("BindShortcuts",
                         {QVariant::fromValue(QDBusObjectPath(session->m_sessionHandle)),
                          QVariant::fromValue(shortcuts), QString()},
                         {}, userAnswerMilliseconds);
    if (const auto* refusal = std::get_if<HotKeyRefusal>(&bound))
        return *refusal;
    const Response& binding = std::get<Response>(bound);
    const auto shortcut = shortcutIn(binding.results, shortcutId);
    if (binding.code != 0 || !shortcut)
        return HotKeyRefusal::refusedByDesktop;
    if (const auto refusal = refusalOf(*shortcut))
        return *refusal;
    return session;
}

PortalShortcutSession::PortalShortcutSession(QDBusConnection bus, QString shortcutId,
                                             std::function<void()> onActivated)
    : m_bus(std::move(bus)), m_shortcutId(std::move(shortcutId)),
      m_onActivated(std::move(onActivated))
{
}

PortalShortcutSession::~PortalShortcutSession()
{
    if (m_sessionHandle.isEmpty())
        return;
    m_bus.send(QDBusMessage::createMethodCall(portalService, m_sessionHandle,
                                              "org.freedesktop.portal.Session", "Close"));
}

std::variant<PortalShortcutSession::Response, HotKeyRefusal>
PortalShortcutSession::request(const QString& method, QList<QVariant> arguments,
                               QVariantMap options, int answerMilliseconds)
{
    // The Request object's path follows from the bus name and the token.
    const QString token = QString("wordlark%1").arg(++m_requests);
    const QString sender = m_bus.baseService().mid(1).replace('.', '_');
    const QString requestPath = QString("%1/request/%2/%3").arg(portalPath, sender, token);
    m_bus.connect(portalService, requestPath, "org.freedesktop.portal.Request", "Response", this,
                  SLOT(handleResponse(QDBusMessage)));
    m_response.reset();
    options.insert("handle_token", token);
    arguments.append(options);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, callMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage && !m_response) {
        QEventLoop loop;
        m_waiting = &loop;
        QTimer::singleShot(answerMilliseconds, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_waiting = nullptr;
    }
    m_bus.disconnect(portalService, requestPath, "org.freedesktop.portal.Request", "Response", this,
                     SLOT(handleResponse(QDBusMessage)));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return HotKeyRefusal::noShortcutService;
    if (!m_response)
        return HotKeyRefusal::refusedByDesktop;
    return *std::exchange(m_response, std::nullopt);
}

void PortalShortcutSession::handleResponse(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() != 2)
        return;
    m_response = Response{arguments[0].toUInt(),
                          qdbus_cast<QVariantMap>(qvariant_cast<QDBusArgument>(arguments[1]))};
    if (m_waiting != nullptr)
        m_waiting->quit();
}

void PortalShortcutSession::handleActivated(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() < 2 || m_sessionHandle.isEmpty())
        return;
    if (qvariant_cast<QDBusObjectPath>(arguments[0]).path() == m_sessionHandle &&
        arguments[1].toString() == m_shortcutId && m_onActivated)
        m_onActivated();
}

} // namespace wordlark::wayland
