/*
 * Defines the logging categories and decides where a failure is written. logCallFailure words a
 * D-Bus error with describe and passes it to logFailure, which writes to both Qt's log and
 * AppLogger. An absent service takes the debug branch instead and so never reaches AppLogger.
 */
#include "log_categories.h"

#include "app_logger.h"

namespace wordlark {

Q_LOGGING_CATEGORY(lcX11, "wordlark.x11", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWayland, "wordlark.wayland", QtInfoMsg)
Q_LOGGING_CATEGORY(lcKde, "wordlark.kde", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGnome, "wordlark.gnome", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPortal, "wordlark.portal", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInputMethod, "wordlark.im", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPaste, "wordlark.paste", QtInfoMsg)

void logFailure(LogCategory category, std::string_view message)
{
    // The length is passed along because a string_view need not end in a zero; noquote keeps Qt
    // from putting the text in quotation marks.
    qCWarning(category).noquote() << QString::fromUtf8(message.data(), qsizetype(message.size()));
    AppLogger::shared().log(message);
}

std::string describe(const QDBusError& error)
{
    return (error.name() + ": " + error.message()).toStdString();
}

void logCallFailure(LogCategory category, std::string_view what, const QDBusError& error)
{
    const std::string message = std::string(what) + " failed: " + describe(error);
    // Qt has no type of its own for NameHasNoOwner.
    if (error.type() == QDBusError::ServiceUnknown ||
        error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
        qCDebug(category).noquote() << QString::fromStdString(message);
    else
        logFailure(category, message);
}

} // namespace wordlark
