#pragma once

#include <QDBusError>
#include <QLoggingCategory>
#include <string>
#include <string_view>

namespace wordlark {

// One category per layer, named as QT_LOGGING_RULES takes them
// ("wordlark.kde.debug=true"). Debug messages trace what a layer does and are
// off unless switched on; warnings are failures and are on.
Q_DECLARE_LOGGING_CATEGORY(lcX11)
Q_DECLARE_LOGGING_CATEGORY(lcWayland)
Q_DECLARE_LOGGING_CATEGORY(lcKde)
Q_DECLARE_LOGGING_CATEGORY(lcGnome)
Q_DECLARE_LOGGING_CATEGORY(lcPortal)
Q_DECLARE_LOGGING_CATEGORY(lcInputMethod)
Q_DECLARE_LOGGING_CATEGORY(lcPaste)

// A category as the declarations above name it, for qCWarning and the rest.
using LogCategory = const QLoggingCategory& (*)();

// A failure, so that none goes unseen: a warning in the category and a line
// in Wordlark's log (when logging is on).
void logFailure(LogCategory category, std::string_view message);

// A D-Bus error as "name: message", the way a failure's detail names it.
std::string describe(const QDBusError& error);

// A D-Bus call that failed, "WHAT failed: name: message": a failure, except
// where the service is not running at all, which is a debug message (a
// desktop without that service, or one that has not started it yet).
void logCallFailure(LogCategory category, std::string_view what, const QDBusError& error);

} // namespace wordlark
