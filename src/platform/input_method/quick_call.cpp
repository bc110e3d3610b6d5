/*
 * Sends D-Bus messages to input method frameworks without blocking the caller. Both functions pass
 * a copy of the message with auto-start turned off; callAsync also attaches a watcher that turns
 * the outcome into a Reply, while callWithoutWaiting keeps nothing to watch.
 */
#include "quick_call.h"

#include "log_categories.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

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

void callAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const Reply&)> handler)
{
    // Without a connection the handler still runs, with no reply, so a caller needs one path for
    // every failure.
    if (!bus.isConnected()) {
        // Later all the same: callers count on never being answered inside.
        QMetaObject::invokeMethod(
            context, [handler = std::move(handler)] { handler(std::nullopt); },
            Qt::QueuedConnection);
        return;
    }
    // The context is the watcher's parent, so destroying it also ends the wait.
    auto* watcher = new QDBusPendingCallWatcher(
        bus.asyncCall(withoutAutoStart(call), static_cast<int>(answerBound.count())), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, member = call.member(), handler = std::move(handler)] {
                         // Deletion is deferred because the watcher is still emitting the signal
                         // that runs this handler.
                         watcher->deleteLater();
                         const QDBusMessage reply = watcher->reply();
                         if (reply.type() == QDBusMessage::ReplyMessage) {
                             handler(reply.arguments());
                             return;
                         }
                         logCallFailure(lcInputMethod, "input method call " + member.toStdString(),
                                        QDBusError(reply));
                         handler(std::nullopt);
                     });
}

void callWithoutWaiting(const QDBusConnection& bus, const QDBusMessage& call)
{
    if (!bus.isConnected())
        return;
    bus.send(withoutAutoStart(call));
}

} // namespace wordlark::input_method
