#include "quick_call.h"

namespace wordlark::input_method {

namespace {

// A framework that is not running is not started by a question to it.
QDBusMessage withoutAutoStart(const QDBusMessage& call)
{
    QDBusMessage message = call;
    message.setAutoStartService(false);
    return message;
}

} // namespace

std::optional<QList<QVariant>> callQuickly(const QDBusConnection& bus, const QDBusMessage& call)
{
    if (!bus.isConnected())
        return std::nullopt;
    const QDBusMessage reply =
        bus.call(withoutAutoStart(call), QDBus::Block, quickReplyMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

void callWithoutWaiting(const QDBusConnection& bus, const QDBusMessage& call)
{
    if (!bus.isConnected())
        return;
    bus.send(withoutAutoStart(call));
}

bool nameHasOwner(const QDBusConnection& bus, const QString& name)
{
    const auto reply = callQuickly(
        bus, QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                            "org.freedesktop.DBus", "NameHasOwner")
                 << name);
    return reply && !reply->isEmpty() && reply->first().toBool();
}

} // namespace wordlark::input_method
