#include "atspi_activation_monitor.h"

#include "log_categories.h"

#include <QDBusPendingCallWatcher>
#include <QThread>
#include <QVariant>
#include <functional>

namespace wordlark::gnome {

namespace {

const QString registryService = QStringLiteral("org.a11y.atspi.Registry");
const QString windowEvents = QStringLiteral("org.a11y.atspi.Event.Window");
const QString objectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

// The bus and its registry answer in a millisecond; one that has not
// answered by then is hung, and the monitor stays silent.
constexpr int answerMilliseconds = 2000;

// The events the registry is asked to have sent, as AT-SPI names them:
// toolkits send only what some listener registered. A window's activation
// comes as both; whichever arrives first serves.
const char* const registeredEvents[] = {"window:activate", "object:state-changed:active"};

// Hands the call's reply to the handler on the main thread, later; nothing
// once the context is gone.
void callAsync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context,
               std::function<void(const QDBusMessage&)> handler)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerMilliseconds), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, handler = std::move(handler)] {
                         watcher->deleteLater();
                         handler(watcher->reply());
                     });
}

} // namespace

AtspiActivationMonitor::AtspiActivationMonitor(QDBusConnection sessionBus)
    : m_sessionBus(std::move(sessionBus)),
      m_connectionName(
          QStringLiteral("wordlark-atspi-%1").arg(reinterpret_cast<quintptr>(this), 0, 16))
{
    if (!m_sessionBus.isConnected()) {
        m_state = State::silent;
        return;
    }
    QDBusMessage getAddress = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // A session that runs no accessibility bus gets none from Wordlark:
    // whoever wants one (GNOME's session, a GTK program) has started it.
    getAddress.setAutoStartService(false);
    callAsync(m_sessionBus, getAddress, this, [this](const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            connectTo(reply.arguments().first().toString());
            return;
        }
        qCDebug(lcGnome).noquote()
            << "no accessibility bus:" << QString::fromStdString(describe(QDBusError(reply)));
        m_state = State::silent;
    });
}

AtspiActivationMonitor::~AtspiActivationMonitor()
{
    if (!m_connector)
        return;
    // Connecting to a bus on this machine ends within its greeting.
    m_connector->wait();
    // The registry forgets a listener whose connection has gone.
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void AtspiActivationMonitor::connectTo(const QString& address)
{
    if (address.isEmpty()) {
        m_state = State::silent;
        return;
    }
    m_connector.reset(QThread::create([this, address] {
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(address, m_connectionName));
    }));
    // Delivered on the main thread once the thread has ended.
    connect(m_connector.get(), &QThread::finished, this, &AtspiActivationMonitor::subscribe);
    m_connector->start();
}

void AtspiActivationMonitor::subscribe()
{
    if (!m_bus || !m_bus->isConnected()) {
        logFailure(lcGnome, "accessibility bus not reached: " +
                                (m_bus ? describe(m_bus->lastError()) : std::string()));
        m_state = State::silent;
        return;
    }
    // GTK 4 names the window's signal in lower case.
    for (const QString& name : {QStringLiteral("Activate"), QStringLiteral("activate")})
        m_bus->connect(QString(), QString(), windowEvents, name, this,
                       SLOT(windowActivated(QDBusMessage)));
    m_bus->connect(QString(), QString(), objectEvents, QStringLiteral("StateChanged"),
                   {QStringLiteral("active")}, QString(), this, SLOT(stateChanged(QDBusMessage)));
    registerEvents();
}

void AtspiActivationMonitor::registerEvents()
{
    m_eventsToRegister = static_cast<int>(std::size(registeredEvents));
    for (const char* event : registeredEvents) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            registryService, QStringLiteral("/org/a11y/atspi/registry"), registryService,
            QStringLiteral("RegisterEvent"));
        call << QString::fromLatin1(event);
        callAsync(*m_bus, call, this, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage) {
                if (m_eventsToRegister >= 0)
                    logFailure(lcGnome, "accessibility events not registered: " +
                                            describe(QDBusError(reply)));
                m_eventsToRegister = -1;
                m_state = State::silent;
            } else if (m_eventsToRegister > 0 && --m_eventsToRegister == 0) {
                m_state = State::listening;
            }
        });
    }
}

void AtspiActivationMonitor::windowActivated(const QDBusMessage&)
{
    m_activations.notify();
}

void AtspiActivationMonitor::stateChanged(const QDBusMessage& message)
{
    // (detail, detail1, ...): "active", 1 when the window became active.
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() >= 2 && arguments.at(0).toString() == QLatin1String("active") &&
        arguments.at(1).toInt() == 1)
        m_activations.notify();
}

} // namespace wordlark::gnome
