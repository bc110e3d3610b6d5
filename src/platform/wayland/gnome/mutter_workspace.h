#pragma once

#include "atspi_activation_monitor.h"
#include "workspace_port.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace wordlark::gnome {

// Other programs' windows under mutter, which tells an ordinary client
// nothing about them: there is one target, "the window that had the keyboard
// before Wordlark's", and mutter gives the keyboard back to it when
// Wordlark's window hides. Its activation is reported once Wordlark's own
// window has let the keyboard go and then either a window reports on the
// accessibility bus that it became active (GTK programs do by default), or,
// where none does, a settle has passed.
class MutterWorkspace final : public QObject, public WorkspacePort {
    Q_OBJECT

public:
    // Longest seen from the panel's keyboard leave to the other window's
    // focus under mutter was 113 ms (bench/gnome_focus_settle.cpp).
    static constexpr std::chrono::milliseconds settle{150};

    explicit MutterWorkspace(std::chrono::milliseconds settleTime = settle,
                             QDBusConnection sessionBus = QDBusConnection::sessionBus());

    // The one target, the previous window: class and process unknown.
    static TargetApplication previousWindow();

    std::optional<TargetApplication> frontmostApplication() override { return previousWindow(); }
    // Never known: a paste always waits for the settle.
    bool isActive(const TargetApplication&) override { return false; }
    bool isOpen(const TargetApplication& target) override;
    // The previous window only: Wordlark's own windows are mutter's to
    // activate as they appear.
    bool activate(const TargetApplication& target) override;
    ObserverList<const TargetApplication&>& activations() override { return m_activations; }
    bool reportsActivations() override { return true; }
    bool holdsKeyboard(std::uint64_t windowId) override;
    bool tellsWindowClasses() override { return false; }

    // Whether windows' reports of their activation reach Wordlark: an
    // accessibility bus runs and its registry has taken the subscription.
    AtspiActivationMonitor::State windowReports() const { return m_windowReports.state(); }

private:
    void focusMoved();
    void startSettleOnceReleased();
    void windowReportedActive();
    void report();

    bool m_pending = false;
    QTimer m_settle;
    AtspiActivationMonitor m_windowReports;
    Subscription m_windowReportsSubscription;
    ObserverList<const TargetApplication&> m_activations;
};

} // namespace wordlark::gnome
