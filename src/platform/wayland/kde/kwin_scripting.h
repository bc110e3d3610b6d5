#pragma once

#include <QDBusConnection>
#include <QString>
#include <QTemporaryDir>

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

    // Loads and starts a script, waiting for KWin's answers; whether KWin
    // took it.
    bool run(const QString& name, const QString& source);
    // The same without waiting, for a short script run again and again.
    void runWithoutWaiting(const QString& name, const QString& source);

private:
    // The file with the script's source; empty when it could not be written.
    QString writeScript(const QString& name, const QString& source);

    QDBusConnection m_bus;
    QTemporaryDir m_folder;
    QStringList m_loaded;
};

} // namespace wordlark::wayland
