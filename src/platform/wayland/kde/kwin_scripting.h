#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace wordlark::wayland {

// Runs JavaScript inside KWin through its D-Bus scripting interface
// (org.kde.KWin /Scripting), which takes scripts as files: they are written to
// a private folder of this process first. Scripts are loaded under a name;
// KWin keeps one script per name, so a name loaded again replaces the older.
// Every script loaded is unloaded when the object goes.
class KwinScripting {
public:
    explicit KwinScripting(QDBusConnection bus);
    ~KwinScripting();
    KwinScripting(const KwinScripting&) = delete;
    KwinScripting& operator=(const KwinScripting&) = delete;

    // Loads and starts a script without waiting, in place of an older one
    // under the name, and calls back on the main thread with none once KWin
    // runs it, or with why it does not (the name of a D-Bus error, or KWin's
    // refusal); nothing once this object is gone.
    void load(const QString& name, const QString& source,
              std::function<void(const std::optional<QString>& failure)> done);

private:
    // The file with the script's source; empty when it could not be written.
    QString writeScript(const QString& name, const QString& source);
    // Sends a call and hands its reply (or error) to the handler later.
    void ask(const QDBusMessage& call, std::function<void(const QDBusMessage&)> handler);

    QDBusConnection m_bus;
    QTemporaryDir m_folder;
    QStringList m_loaded;
    // The context of the replies awaited: they go with it.
    QObject m_calls;
};

} // namespace wordlark::wayland
