#pragma once

#include "kwin_scripting.h"
#include "own_windows.h"
#include "workspace_port.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace wordlark::wayland {

// The windows of every program as KWin knows them. KWin offers no Wayland
// protocol for that to ordinary clients; a script of Wordlark's runs inside
// KWin instead and reports each window that becomes active, and each that
// closes, by calling this object over the session bus. Calls from any other
// sender than KWin are ignored. A target is a window (a number Wordlark gives
// each one, never reused), its class KWin's resource class (a Wayland
// window's app_id); activating one runs a short script as well.
class KwinWorkspace final : public QObject, public WorkspacePort, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.wordlark.KwinWorkspace")

public:
    explicit KwinWorkspace(QDBusConnection bus);
    ~KwinWorkspace() override;

    std::optional<TargetApplication> frontmostApplication() override;
    bool isActive(const TargetApplication& target) override;
    bool isOpen(const TargetApplication& target) override;
    bool activate(const TargetApplication& target) override;
    ObserverList<const TargetApplication&>& activations() override { return m_activations; }
    // Once the reporting script has told the window in front, or could not
    // be run.
    Subscription whenReady(std::function<void()> done) override;
    // Whether the reporting script runs in KWin, from its first call on.
    bool reportsActivations() override { return m_reporting; }
    bool holdsKeyboard(std::uint64_t windowId) override;

public slots:
    // What the reporting script calls: KWin's id of the window ("{uuid}"),
    // its resource class and process id.
    Q_SCRIPTABLE void activated(const QString& kwinId, const QString& windowClass,
                                const QString& processId);
    Q_SCRIPTABLE void removed(const QString& kwinId);
    // The script's last call as it starts, after the window in front.
    Q_SCRIPTABLE void ready();

private:
    struct Window {
        std::uint64_t id = 0;
        TargetApplication application;
    };

    // The interface the reporting script calls, as Qt exports it.
    const char* interfaceName() const;
    bool calledByKwin() const;
    void becomeReady();
    void runPendingActivation();
    void sendPendingActivation();
    const QString* kwinIdOf(std::uint64_t windowId) const;

    QDBusConnection m_bus;
    KwinScripting m_scripting;
    QString m_kwinOwner;
    bool m_reporting = false;
    // Without KWin's script there is nothing to wait for.
    bool m_ready = true;
    ObserverList<> m_readiness;
    // Ends the wait for a script KWin loaded but never ran; KWin runs it
    // within milliseconds of loading it.
    QTimer m_readyBound;
    static constexpr std::chrono::milliseconds readyBound{1000};
    // By KWin's id.
    std::map<QString, Window> m_windows;
    std::uint64_t m_nextId = firstForeignWindowId;
    std::optional<std::uint64_t> m_activeId;
    // KWin's id of the window to activate once Wordlark's own windows have
    // let the keyboard go.
    QString m_pendingActivation;
    // Runs the activating script when KWin has not brought the window back
    // on its own. KWin reports the window it brings back a few milliseconds
    // after the panel goes: bench/open_latency's Return under KWin, that
    // report and the paste included, took 8-11 ms (median) and at most 56 ms
    // on a machine busy with other builds. Running the script later than
    // that only activates the window again.
    QTimer m_fallback;
    static constexpr std::chrono::milliseconds fallbackDelay{100};
    ObserverList<const TargetApplication&> m_activations;
};

} // namespace wordlark::wayland
