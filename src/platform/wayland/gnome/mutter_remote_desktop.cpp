#include "mutter_remote_desktop.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QVariant>
#include <optional>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace wordlark::gnome {

namespace {

const QString serviceName = QStringLiteral("org.gnome.Mutter.RemoteDesktop");
const QString sessionInterface = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");

// Mutter answers in a millisecond; one that takes longer than this is hung,
// and Wordlark goes on without it rather than freezing the panel.
constexpr int replyMilliseconds = 500;

// The reply's arguments, or the error's text.
struct Reply {
    std::optional<QList<QVariant>> arguments;
    QString error;
};

Reply call(const QDBusConnection& bus, QDBusMessage message)
{
    // The service belongs to the running compositor; asking must not start one.
    message.setAutoStartService(false);
    const QDBusMessage reply = bus.call(message, QDBus::Block, replyMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {reply.arguments(), {}};
    return {std::nullopt,
            reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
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
        m_problem = missingService(QStringLiteral("no session bus"));
        return;
    }
    const Reply created =
        call(m_bus, QDBusMessage::createMethodCall(serviceName, "/org/gnome/Mutter/RemoteDesktop",
                                                   serviceName, "CreateSession"));
    if (!created.arguments || created.arguments->isEmpty()) {
        m_problem = missingService(created.error);
        return;
    }
    m_session = created.arguments->first().value<QDBusObjectPath>().path();
    const Reply started =
        call(m_bus, QDBusMessage::createMethodCall(serviceName, m_session, sessionInterface,
                                                   QStringLiteral("Start")));
    if (!started.arguments) {
        m_problem = "GNOME refused to start a remote desktop session, so Wordlark cannot type "
                    "the paste keystroke (" +
                    started.error.toStdString() + ").";
        m_session.clear();
        return;
    }
    // The key a seat without a keyboard loses: Shift alone types nothing anywhere.
    sendKeysym(XKB_KEY_Shift_L, true);
    sendKeysym(XKB_KEY_Shift_L, false);
}

MutterRemoteDesktop::~MutterRemoteDesktop()
{
    if (!m_session.isEmpty() && m_bus.isConnected())
        call(m_bus, QDBusMessage::createMethodCall(serviceName, m_session, sessionInterface,
                                                   QStringLiteral("Stop")));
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
    if (m_session.isEmpty())
        return false;
    QDBusMessage message = QDBusMessage::createMethodCall(serviceName, m_session, sessionInterface,
                                                          QString::fromLatin1(method));
    message << QVariant::fromValue(key) << pressed;
    const Reply reply = call(m_bus, message);
    if (!reply.arguments) {
        // Mutter ended the session (it restarted, or the user revoked it).
        m_problem = "GNOME's remote desktop session ended, so Wordlark cannot type the paste "
                    "keystroke (" +
                    reply.error.toStdString() + ").";
        m_session.clear();
        return false;
    }
    return true;
}

} // namespace wordlark::gnome
