/*
 * Picks between two hot key ports by the GNOME Shell version, which is asked for over D-Bus once,
 * at construction. Until the answer comes, registrations are queued as closures; the answer sets
 * m_chosen and starts those still wanted, and later ones go straight to the chosen port. A missing
 * or unreadable version selects the custom shortcut.
 */
#include "gnome_shell_version.h"

#include "log_categories.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <QVariant>
#include <utility>

namespace wordlark::gnome {

namespace {

// The shell answers in a millisecond; at start-up only.
constexpr int replyMilliseconds = 500;
constexpr int firstWithPortalShortcuts = 48;

} // namespace

void readGnomeShellMajorVersion(const QDBusConnection& bus, QObject* context,
                                std::function<void(std::optional<int>)> done)
{
    if (!bus.isConnected()) {
        // Even without a bus the answer comes on a later turn, so callers see one order of events,
        // and the context still cancels it.
        QTimer::singleShot(0, context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.gnome.Shell") << QStringLiteral("ShellVersion");
    // The shell belongs to the session; asking must not start anything.
    get.setAutoStartService(false);
    // The watcher is a child of the context, so a context that goes first takes the pending answer
    // with it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(get, replyMilliseconds), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done = std::move(done)] {
            watcher->deleteLater();
            const QDBusMessage reply = watcher->reply();
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                qCDebug(lcGnome).noquote()
                    << "no shell version:" << QString::fromStdString(describe(QDBusError(reply)));
                done(std::nullopt);
                return;
            }
            // Properties.Get wraps its value in a D-Bus variant, which has to be opened before the
            // string can be read. A value of another type ends up as text that fails the number
            // check below, or is taken by its leading number.
            const QString version =
                reply.arguments().first().value<QDBusVariant>().variant().toString();
            bool isNumber = false;
            // Only the part before the first dot counts: "48.2" gives 48 and "3.38.1" gives 3,
            // while an empty string fails the conversion and gives none.
            const int major = version.section(QLatin1Char('.'), 0, 0).toInt(&isNumber);
            done(isNumber && major > 0 ? std::optional(major) : std::nullopt);
        });
}

bool portalShortcutsAreGnomes(std::optional<int> shellMajorVersion)
{
    return shellMajorVersion && *shellMajorVersion >= firstWithPortalShortcuts;
}

GnomeShellHotKey::GnomeShellHotKey(QDBusConnection bus, HotKeyPort& portalFirst,
                                   HotKeyPort& customShortcut)
    : m_portalFirst(portalFirst), m_customShortcut(customShortcut)
{
    // m_calls is the context and the last member declared, so it is destroyed first and no answer
    // can reach a half-destroyed object.
    readGnomeShellMajorVersion(bus, &m_calls, [this](std::optional<int> major) {
        m_chosen = portalShortcutsAreGnomes(major) ? &m_portalFirst : &m_customShortcut;
        // m_chosen is set before this and the queue is emptied up front, so a handler that
        // registers again during the loop goes straight to the port and does not change the list
        // being walked.
        for (const auto& weakWaiting : std::exchange(m_waiting, {})) {
            if (const auto waiting = weakWaiting.lock())
                waiting->started = waiting->start(*m_chosen);
        }
    });
}

Subscription GnomeShellHotKey::registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                              std::function<void()> onPressed,
                                              OutcomeHandler onOutcome)
{
    if (m_chosen)
        return m_chosen->registerHotKey(keyCode, modifiers, std::move(onPressed),
                                        std::move(onOutcome));
    // The queue holds this entry weakly and the Subscription's closure strongly: a registration
    // dropped before the version is known is never started.
    auto waiting = std::make_shared<Waiting>();
    waiting->start = [keyCode, modifiers, onPressed = std::move(onPressed),
                      onOutcome = std::move(onOutcome)](HotKeyPort& chosen) {
        return chosen.registerHotKey(keyCode, modifiers, onPressed, onOutcome);
    };
    m_waiting.push_back(waiting);
    // Once started, the port's own Subscription lives in the entry, and resetting it ends the
    // registration there.
    return Subscription([waiting] { waiting->started.reset(); });
}

std::optional<std::string> GnomeShellHotKey::compositorBinding(std::uint32_t keyCode,
                                                               std::uint32_t modifiers)
{
    return chosenOrCustom().compositorBinding(keyCode, modifiers);
}

DesktopShortcutPort* GnomeShellHotKey::desktopShortcut()
{
    return chosenOrCustom().desktopShortcut();
}

} // namespace wordlark::gnome
