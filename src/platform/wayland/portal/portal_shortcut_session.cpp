/*
 * Opens a portal session for one shortcut and turns the portal's replies and signals into outcomes
 * for the caller. The constructor sends CreateSession through request; answer hands what comes
 * back to created, which tells the outcome or goes on to BindShortcuts, whose answer reaches
 * bound. One request runs at a time, because its path, next step and stored Response are single
 * members. The session handle, set in created, ties later signals to this object, and tell keeps
 * m_granted in line with the outcome last told.
 */
#include "portal_shortcut_session.h"

#include "log_categories.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <chrono>
#include <string>
#include <utility>

namespace wordlark::wayland {

namespace {

constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";
constexpr const char* sessionToken = "wordlark";
// A portal that is not running yet takes a few hundred milliseconds to start,
// and its desktop's backend, started on the first request, may take
// seconds more on a busy machine (over 3 s seen while building). Nothing
// waits for these: they only bound how long a silent portal stays pending.
constexpr int callMilliseconds = 10000;
// Counted from the call's reply, not from the call, so CreateSession may stay pending for up to 10
// s + 10 s = 20 s, and BindShortcuts for up to 10 s + 60 s = 70 s.
constexpr std::chrono::milliseconds responseBound{10000};
// BindShortcuts is where a desktop may ask the user to confirm the key
// (Plasma 6, GNOME 48): give them time to read.
constexpr std::chrono::milliseconds userAnswerBound{60000};

// (id, {description, preferred_trigger}) as the portal reads a shortcut.
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Writes the D-Bus structure (sa{sv}). The order of the fields is the wire format, so it must stay
// the same here, in the reading operator and in what the portal expects.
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

// Qt can marshal these types inside a QVariant only after they are registered, so this runs before
// m_shortcuts is sent. The static makes it happen once per process, however many sessions are
// opened.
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
    // A nested D-Bus array arrives as a QDBusArgument still to be read. A missing "shortcuts"
    // entry is an invalid QVariant, which fails this test too and counts as no shortcut.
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
HotKeyPort::Outcome outcomeOf(const PortalShortcut& shortcut)
{
    // Only a description that is present and empty is a refusal. A portal that leaves the property
    // out has still listed the shortcut, so that counts as granted.
    if (!shortcut.properties.contains("trigger_description") ||
        !shortcut.properties.value("trigger_description").toString().isEmpty())
        return HotKeyPort::Outcome::granted();
    return HotKeyPort::Outcome::refused(HotKeyRefusal::heldByAnotherProgram,
                                        "the portal gave the shortcut no key");
}

// A Response other than success: 1 the user cancelled, 2 anything else.
HotKeyPort::Outcome refusedWith(const QString& method, unsigned code)
{
    // With BindShortcuts, code 1 reads "BindShortcuts answered that the user cancelled" and code 2
    // "BindShortcuts answered response 2".
    return HotKeyPort::Outcome::refused(
        HotKeyRefusal::refusedByDesktop,
        method.toStdString() + " answered " +
            (code == 1 ? "that the user cancelled" : "response " + std::to_string(code)));
}

} // namespace

PortalShortcutSession::PortalShortcutSession(QDBusConnection bus, const QString& trigger,
                                             std::function<void()> onActivated,
                                             OutcomeHandler onOutcome)
    : m_bus(std::move(bus)),
      // The id carries the trigger: KDE keeps the key it first gave an id
      // and takes a new preferred trigger for it as no change.
      m_shortcutId("open-panel " + trigger), m_onActivated(std::move(onActivated)),
      m_onOutcome(std::move(onOutcome))
{
    registerTypes();
    // One timer serves both requests in turn; request starts it and answer stops it.
    m_answerBound.setSingleShot(true);
    connect(&m_answerBound, &QTimer::timeout, this, [this] {
        answer(HotKeyPort::Outcome::refused(HotKeyRefusal::refusedByDesktop,
                                            m_method.toStdString() + " got no answer in time"));
    });
    // Built once and sent in both forms, as an option of CreateSession and as an argument of
    // BindShortcuts, so both carry the same id and trigger.
    m_shortcuts = QVariant::fromValue(
        PortalShortcuts{{m_shortcutId,
                         {{"description", QStringLiteral("Open the Wordlark panel")},
                          {"preferred_trigger", trigger}}}});
    if (!m_bus.isConnected()) {
        // Told on a later turn, as every other outcome.
        QTimer::singleShot(0, this, [this] {
            tell(HotKeyPort::Outcome::refused(HotKeyRefusal::noShortcutService, "no session bus"));
        });
        return;
    }
    // Listening before asking: an activation may follow the answer at once.
    for (const auto& [signal, slot] :
         {std::pair{"Activated", SLOT(handleActivated(QDBusMessage))},
          std::pair{"ShortcutsChanged", SLOT(handleShortcutsChanged(QDBusMessage))}})
        m_bus.connect(portalService, portalPath, shortcutsInterface, signal, this, slot);
    // CreateSession has no arguments but its options, which request appends itself.
    request("CreateSession", {},
            {{"session_handle_token", QString(sessionToken)}, {"shortcuts", m_shortcuts}},
            responseBound, [this](const Answer& answer) { created(answer); });
}

PortalShortcutSession::~PortalShortcutSession()
{
    // The handle is empty when no session was created or the desktop has already closed it.
    // Otherwise Close is sent without waiting for a reply, also after a refused binding, since the
    // session exists even then.
    if (m_sessionHandle.isEmpty())
        return;
    m_bus.send(QDBusMessage::createMethodCall(portalService, m_sessionHandle,
                                              "org.freedesktop.portal.Session", "Close"));
}

void PortalShortcutSession::created(const Answer& answer)
{
    if (const auto* refusal = std::get_if<HotKeyPort::Outcome>(&answer)) {
        tell(*refusal);
        return;
    }
    const Response& creation = std::get<Response>(answer);
    if (creation.code != 0) {
        tell(refusedWith("CreateSession", creation.code));
        return;
    }
    m_sessionHandle = creation.results.value("session_handle").toString();
    if (m_sessionHandle.isEmpty()) {
        tell(HotKeyPort::Outcome::refused(HotKeyRefusal::noShortcutService,
                                          "CreateSession answered without a session"));
        return;
    }
    qCDebug(lcPortal) << "session" << m_sessionHandle;
    // The session's path is known only from this answer, so Closed cannot be connected in the
    // constructor with the other signals.
    m_bus.connect(portalService, m_sessionHandle, "org.freedesktop.portal.Session", "Closed", this,
                  SLOT(handleClosed(QDBusMessage)));
    // A portal that took the shortcut from the options lists it here, and binding it again is not
    // needed.
    if (const auto shortcut = shortcutIn(creation.results, m_shortcutId)) {
        tell(outcomeOf(*shortcut));
        return;
    }
    request("BindShortcuts",
            {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), m_shortcuts, QString()}, {},
            userAnswerBound, [this](const Answer& answer) { bound(answer); });
}

void PortalShortcutSession::bound(const Answer& answer)
{
    if (const auto* refusal = std::get_if<HotKeyPort::Outcome>(&answer)) {
        tell(*refusal);
        return;
    }
    const Response& binding = std::get<Response>(answer);
    if (binding.code != 0) {
        tell(refusedWith("BindShortcuts", binding.code));
        return;
    }
    const auto shortcut = shortcutIn(binding.results, m_shortcutId);
    if (!shortcut) {
        tell(HotKeyPort::Outcome::refused(HotKeyRefusal::refusedByDesktop,
                                          "BindShortcuts answered without the shortcut"));
        return;
    }
    tell(outcomeOf(*shortcut));
}

void PortalShortcutSession::tell(const HotKeyPort::Outcome& outcome)
{
    // Set before the handler runs, so handleShortcutsChanged and handleClosed go by the new state
    // from then on.
    m_granted = !outcome.refusal;
    if (outcome.refusal)
        qCDebug(lcPortal).noquote() << "refused:" << QString::fromStdString(outcome.detail);
    else
        qCDebug(lcPortal) << "granted" << QString::fromStdString(outcome.desktopTrigger);
    if (m_onOutcome)
        m_onOutcome(outcome);
}

void PortalShortcutSession::request(const QString& method, QList<QVariant> arguments,
                                    QVariantMap options, std::chrono::milliseconds answerBound,
                                    std::function<void(const Answer&)> then)
{
    // The Request object's path follows from the bus name and the token.
    const QString token = QString("wordlark%1").arg(++m_requests);
    // The portal builds the path from the caller's unique bus name without its colon and with dots
    // as underscores: ":1.42" becomes "1_42", and the first request's path ends in
    // "/request/1_42/wordlark1". The counter gives each request its own path, so a late Response
    // to an earlier one does not match.
    const QString sender = m_bus.baseService().mid(1).replace('.', '_');
    m_requestPath = QString("%1/request/%2/%3").arg(portalPath, sender, token);
    m_then = std::move(then);
    m_method = method;
    m_response.reset();
    m_replied = false;
    // Connected before the call goes out, because a quick portal may send the Response before the
    // call's own reply, and a signal without a listener is lost.
    m_bus.connect(portalService, m_requestPath, "org.freedesktop.portal.Request", "Response", this,
                  SLOT(handleResponse(QDBusMessage)));
    // Must be the token used in m_requestPath, or the portal would answer on a path nobody listens
    // to.
    options.insert("handle_token", token);
    arguments.append(options);
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    call.setArguments(arguments);
    // The watcher is a child of this object, so destroying the session also drops a call still
    // under way.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callMilliseconds), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, answerBound] {
        // Deleted later because this code runs inside the watcher's own signal.
        watcher->deleteLater();
        if (watcher->isError()) {
            answer(HotKeyPort::Outcome::refused(HotKeyRefusal::noShortcutService,
                                                describe(watcher->error())));
            return;
        }
        qCDebug(lcPortal) << m_method << "taken; waiting for its Response";
        m_replied = true;
        // A Response that overtook the reply was stored by handleResponse and is used now;
        // otherwise the wait for it begins here.
        if (m_response)
            answer(*m_response);
        else
            m_answerBound.start(answerBound);
    });
}

void PortalShortcutSession::answer(const Answer& answer)
{
    // Ends the current request completely before the next step runs, because that step may call
    // request again and fill the same members. Cleaning up afterwards would stop the new request's
    // timer and drop its listener.
    m_answerBound.stop();
    m_bus.disconnect(portalService, m_requestPath, "org.freedesktop.portal.Request", "Response",
                     this, SLOT(handleResponse(QDBusMessage)));
    m_replied = false;
    // The parameter stays valid: callers passing *m_response have it copied into a temporary
    // Answer first.
    m_response.reset();
    // Taking m_then out leaves it empty, so each step runs at most once, and the step can store
    // its successor while it is still running.
    if (auto then = std::exchange(m_then, nullptr))
        then(answer);
}

void PortalShortcutSession::handleResponse(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    // A Response has a code and a result map; one from another request's path is ignored.
    if (arguments.size() != 2 || message.path() != m_requestPath)
        return;
    m_response = Response{arguments[0].toUInt(),
                          qdbus_cast<QVariantMap>(qvariant_cast<QDBusArgument>(arguments[1]))};
    // Before the call's reply the Response is only kept, and the watcher's handler picks it up.
    if (m_replied)
        answer(*m_response);
}

void PortalShortcutSession::handleActivated(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    if (arguments.size() < 2 || m_sessionHandle.isEmpty())
        return;
    // The signal comes from the portal's common object, so both session and shortcut id must match
    // before it counts as a press.
    if (qvariant_cast<QDBusObjectPath>(arguments[0]).path() == m_sessionHandle &&
        arguments[1].toString() == m_shortcutId && m_onActivated)
        m_onActivated();
}

void PortalShortcutSession::handleShortcutsChanged(const QDBusMessage& message)
{
    const auto arguments = message.arguments();
    // Changes count only after a grant; until then the outcome comes from the request under way.
    if (arguments.size() < 2 || m_sessionHandle.isEmpty() || !m_granted ||
        qvariant_cast<QDBusObjectPath>(arguments[0]).path() != m_sessionHandle)
        return;
    const auto shortcuts = qdbus_cast<PortalShortcuts>(qvariant_cast<QDBusArgument>(arguments[1]));
    for (const auto& shortcut : shortcuts) {
        if (shortcut.id != m_shortcutId)
            continue;
        // The changed key's description is added to the outcome so that the caller can learn the
        // new combination. An entry with an empty description becomes a refusal through outcomeOf.
        auto outcome = outcomeOf(shortcut);
        if (!outcome.refusal)
            outcome.desktopTrigger =
                shortcut.properties.value("trigger_description").toString().toStdString();
        tell(outcome);
    }
}

void PortalShortcutSession::handleClosed(const QDBusMessage&)
{
    // The desktop ended the session: the shortcut is gone with it.
    m_sessionHandle.clear();
    // With the handle cleared, the destructor sends no Close and later activations are ignored.
    // The loss is told only if the key was granted.
    if (m_granted)
        tell(HotKeyPort::Outcome::refused(HotKeyRefusal::refusedByDesktop,
                                          "the desktop closed the session"));
}

} // namespace wordlark::wayland
