#pragma once

#include "observer_list.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <memory>

class QThread;

namespace wordlark::gnome {

// Windows of any program becoming active, as the accessibility bus (AT-SPI)
// tells: GTK 3 and GTK 4 programs report it wherever that bus runs, Qt
// programs only with accessibility switched on, other programs as their
// toolkits do. Mutter itself tells ordinary clients nothing of other windows;
// a program's report comes after it got the keyboard from mutter, so a key
// typed from then on reaches it.
//
// Nothing is waited for: the session bus's org.a11y.Bus is asked for the
// bus's address, the connection is made on a thread of its own (connecting
// waits for the bus's greeting), and the registry is asked to have the events
// sent. Where the session runs no accessibility bus (nothing owns
// org.a11y.Bus: the monitor starts none), or where any step fails, the
// monitor falls silent.
class AtspiActivationMonitor final : public QObject {
    Q_OBJECT

public:
    explicit AtspiActivationMonitor(QDBusConnection sessionBus = QDBusConnection::sessionBus());
    ~AtspiActivationMonitor() override;
    AtspiActivationMonitor(const AtspiActivationMonitor&) = delete;
    AtspiActivationMonitor& operator=(const AtspiActivationMonitor&) = delete;

    // Told on the main thread for each report of a window that became active,
    // Wordlark's own among them when its accessibility is on.
    ObserverList<>& activations() { return m_activations; }
    enum class State {
        connecting,
        // The registry has taken the subscription: reports come from now on.
        listening,
        // No accessibility bus, or a step failed: no report will come.
        silent,
    };
    State state() const { return m_state; }

private slots:
    void windowActivated(const QDBusMessage& message);
    void stateChanged(const QDBusMessage& message);

private:
    void connectTo(const QString& address);
    void subscribe();
    void registerEvents();

    QDBusConnection m_sessionBus;
    const QString m_connectionName;
    std::unique_ptr<QThread> m_connector;
    // Written by the connector's thread, read once it has finished.
    std::unique_ptr<QDBusConnection> m_bus;
    int m_eventsToRegister = 0;
    State m_state = State::connecting;
    ObserverList<> m_activations;
};

} // namespace wordlark::gnome
