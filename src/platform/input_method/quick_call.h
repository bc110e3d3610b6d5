#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

namespace wordlark::input_method {

// How long an input method framework has to answer. They answer in a
// millisecond or two; one busy loading a dictionary (after a restart, say)
// may take some hundred, and the panel never waits meanwhile. One that has
// not answered by then is hung, and the panel goes on without it.
constexpr std::chrono::milliseconds answerBound{2000};

// The arguments of a reply, or none for an error or no answer in time.
using Reply = std::optional<QList<QVariant>>;

// Sends a call without waiting and hands its reply to the handler on the
// main thread, later; nothing once the context object is gone. A framework
// that is not running is not started by it.
void callAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const Reply&)> handler);

// Sends a call whose reply nobody waits for.
void callWithoutWaiting(const QDBusConnection& bus, const QDBusMessage& call);

} // namespace wordlark::input_method
