#include "mutter_remote_desktop.h"

#include "log_categories.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <QVariant>
#include <functional>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wordlark::gnome {

namespace {

const QString serviceName = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

// Nothing waits for mutter's replies, and keys sent together are answered
// one after the other: a short bound would take a busy mutter for a gone
// one. D-Bus's own bound (25 s) tells a hung mutter.
constexpr int replyMilliseconds = -1;

QDBusMessage sessionCall(const QString& session, const QString& method)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(serviceName, session, sessionInterface, method);
    message.setAutoStartService(false);
    return message;
}

// Sends the call and hands its reply to the handler on the context's thread,
// later; nothing once the context is gone.
void callAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage&)> handler)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, replyMilliseconds), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, handler = std::move(handler)] {
                         watcher->deleteLater();
                         handler(watcher->reply());
                     });
}

// Stops the session without waiting: mutter ends it also when Wordlark's
// connection closes.
void stopSession(const QDBusConnection& bus, const QString& session)
{
    if (!session.isEmpty() && bus.isConnected())
        bus.asyncCall(sessionCall(session, QStringLiteral("Stop")), replyMilliseconds);
}

// The error's text for the user, and its name for the log.
QString errorText(const QDBusMessage& reply)
{
    return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

std::string missingService(const QString& detail)
{
    return "GNOME's remote desktop service (org.gnome.Mutter.RemoteDesktop) is not available, "
           "so Wordlark cannot type the paste keystroke (" +
           detail.toStdString() + ").";
}

} // namespace

MutterRemoteDesktop::MutterRemoteDesktop(QDBusConnection bus) : m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        m_state = State::ended;
        m_problem = missingService(QStringLiteral("no session bus"));
        return;
    }
    // The service belongs to the running compositor; asking must not start one.
    QDBusMessage create = QDBusMessage::createMethodCall(
        serviceName, QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), serviceName,
        QStringLiteral("CreateSession"));
    create.setAutoStartService(false);
    m_creation = m_bus.asyncCall(create, replyMilliseconds);
    auto* watcher = new QDBusPendingCallWatcher(*m_creation, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_creation.reset();
        sessionCreated(watcher->reply());
    });
}

MutterRemoteDesktop::~MutterRemoteDesktop()
{
    switch (m_state) {
    case State::creating: {
        if (!m_creation)
            break;
        // The session mutter is still making would outlive this object: it
        // is stopped once mutter names it. The watcher goes with the reply.
        auto* watcher = new QDBusPendingCallWatcher(*m_creation);
        connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, bus = m_bus] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                stopSession(bus, reply.arguments().first().value<QDBusObjectPath>().path());
        });
        break;
    }
    case State::starting:
    case State::started:
        stopSession(m_bus, m_session);
        break;
    case State::ended:
        break;
    }
}

void MutterRemoteDesktop::sessionCreated(const QDBusMessage& reply)
{
    if (m_state != State::creating)
        return;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        end(missingService(errorText(reply)), reply);
        return;
    }
    m_session = reply.arguments().first().value<QDBusObjectPath>().path();
    m_state = State::starting;
    callAsync(m_bus, sessionCall(m_session, QStringLiteral("Start")), this,
              [this](const QDBusMessage& started) { sessionStarted(started); });
}

void MutterRemoteDesktop::sessionStarted(const QDBusMessage& reply)
{
    if (m_state != State::starting)
        return;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        end("GNOME refused to start a remote desktop session, so Wordlark cannot type the "
            "paste keystroke (" +
                errorText(reply).toStdString() + ").",
            reply);
        return;
    }
    m_state = State::started;
    // The key a seat without a keyboard loses: Shift alone types nothing
    // anywhere. Then the keys that waited, in order.
    send({"NotifyKeyboardKeysym", XKB_KEY_Shift_L, true});
    send({"NotifyKeyboardKeysym", XKB_KEY_Shift_L, false});
    const std::vector<Key> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const Key& key : waiting)
        send(key);
}

bool MutterRemoteDesktop::sendKeysym(std::uint32_t keysym, bool pressed)
{
    return notify("NotifyKeyboardKeysym", keysym, pressed);
}

bool MutterRemoteDesktop::sendKeycode(std::uint32_t evdevCode, bool pressed)
{
    return notify("NotifyKeyboardKeycode", evdevCode, pressed);
}

bool MutterRemoteDesktop::notify(const char* method, std::uint32_t key, bool pressed)
{
    switch (m_state) {
    case State::creating:
    case State::starting:
        m_waiting.push_back({method, key, pressed});
        return true;
    case State::started:
        send({method, key, pressed});
        return true;
    case State::ended:
        break;
    }
    return false;
}

void MutterRemoteDesktop::send(const Key& key)
{
    QDBusMessage message = sessionCall(m_session, QString::fromLatin1(key.method));
    message << QVariant::fromValue(key.key) << key.pressed;
    callAsync(m_bus, message, this, [this](const QDBusMessage& reply) {
        // Mutter ended the session (it restarted, or the user revoked it):
        // the first refusal says so, the keys sent after it fail alike.
        if (reply.type() != QDBusMessage::ReplyMessage && m_state == State::started)
            end("GNOME's remote desktop session ended, so Wordlark cannot type the paste "
                "keystroke (" +
                    errorText(reply).toStdString() + ").",
                reply);
    });
}

void MutterRemoteDesktop::end(const std::string& problem, const QDBusMessage& reply)
{
    logFailure(lcGnome, "remote desktop session failed: " + describe(QDBusError(reply)));
    m_state = State::ended;
    m_problem = problem;
    m_session.clear();
    m_waiting.clear();
}

} // namespace wordlark::gnome
