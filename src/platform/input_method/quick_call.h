#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace wordlark::input_method {

// How long the panel waits for an input method framework's answer. They
// answer in a millisecond or two; one that takes longer is hung or busy, and
// the panel goes on without it.
constexpr int quickReplyMilliseconds = 150;

// Calls a method and waits at most quickReplyMilliseconds; the reply's
// arguments, or none for an error or no answer in time.
std::optional<QList<QVariant>> callQuickly(const QDBusConnection& bus, const QDBusMessage& call);

// Sends a call whose reply nobody waits for.
void callWithoutWaiting(const QDBusConnection& bus, const QDBusMessage& call);

// Whether a name is owned on the bus (asked of the bus itself).
bool nameHasOwner(const QDBusConnection& bus, const QString& name);

} // namespace wordlark::input_method
