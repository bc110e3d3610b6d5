/*
 * Reads the daemon's global engine and switches it over IBus's own bus. read first goes through
 * connect, which finds the address and pings the daemon on the session bus before opening the
 * private connection; readEngines then asks for the global engine and, with that name, which
 * engines the daemon knows. The caller's callback travels along as a shared Done that is emptied
 * on delivery or cancellation, so the steps check it before going on. select sends on m_bus as the
 * last connect left it and opens no connection itself, so a successful read has to come first.
 */
#include "ibus_input_source.h"

#include "ibus_address.h"
#include "latin_layouts.h"
#include "quick_call.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QStringList>
#include <memory>
#include <string_view>
#include <utility>

namespace wordlark::input_method {

namespace {

constexpr const char* connectionName = "wordlark-ibus";
constexpr const char* ibusPath = "/org/freedesktop/IBus";
constexpr const char* ibusInterface = "org.freedesktop.IBus";
constexpr std::string_view xkbPrefix = "xkb:";
// IBus's own choice when nothing else is set up.
constexpr const char* defaultEngine = "xkb:us::eng";
// A daemon that did not answer is asked again only after this long.
constexpr std::chrono::seconds askAgainAfter{2};

QDBusMessage ibusCall(const char* method)
{
    return QDBusMessage::createMethodCall(IbusInputSource::serviceName, ibusPath, ibusInterface,
                                          method);
}

// A variant holding a variant, as properties of type "v" arrive, unwrapped
// down to the structure inside.
QDBusArgument structureIn(QVariant value)
{
    // Stops at the first value that holds a QDBusArgument; for one that holds neither type the
    // cast below gives an empty argument, which engineName rejects by its type.
    while (value.canConvert<QDBusVariant>() && !value.canConvert<QDBusArgument>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return qvariant_cast<QDBusArgument>(value);
}

// The engine's name from its serialised IBusEngineDesc: ("IBusEngineDesc",
// attachments, name, ...).
std::optional<QString> engineName(const QVariant& value)
{
    const QDBusArgument description = structureIn(value);
    if (description.currentType() != QDBusArgument::StructureType)
        return std::nullopt;
    QString type;
    QString name;
    description.beginStructure();
    description >> type;
    if (type != "IBusEngineDesc") {
        description.endStructure();
        return std::nullopt;
    }
    // The attachments (a{sv}) are not needed.
    description.beginMap();
    // They are still read through, since a QDBusArgument is taken in order and the name follows
    // the map.
    while (!description.atEnd()) {
        QString key;
        QDBusVariant attachment;
        description.beginMapEntry();
        description >> key >> attachment;
        description.endMapEntry();
    }
    description.endMap();
    description >> name;
    description.endStructure();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

IbusInputSource::IbusInputSource(QDBusConnection sessionBus, xkb::LatinLayouts& layouts)
    : m_sessionBus(std::move(sessionBus)), m_layouts(layouts)
{
}

IbusInputSource::~IbusInputSource()
{
    // Qt keeps a named connection in its own list, so it would otherwise outlive this object.
    disconnect();
}

void IbusInputSource::connect(std::function<void(bool)> connected)
{
    // Looked up on each call, so a daemon restarted under another address is noticed.
    const auto address = IbusAddress::find();
    if (!address) {
        disconnect();
        connected(false);
        return;
    }
    const QString wanted = QString::fromStdString(*address);
    if (wanted == m_address && m_bus.isConnected()) {
        connected(true);
        return;
    }
    disconnect();
    const auto now = std::chrono::steady_clock::now();
    // With a missing answer noted at 0 s, a call at 1.5 s fails at once and one at 2 s pings
    // again; a different address is pinged without delay.
    if (wanted == m_unansweredAddress && now - m_unansweredAt < askAgainAfter) {
        connected(false);
        return;
    }
    callAsync(m_sessionBus,
              QDBusMessage::createMethodCall(serviceName, "/", "org.freedesktop.DBus.Peer", "Ping"),
              &m_calls, [this, wanted, connected = std::move(connected)](const Reply& reply) {
                  if (!reply) {
                      m_unansweredAddress = wanted;
                      m_unansweredAt = std::chrono::steady_clock::now();
                      connected(false);
                      return;
                  }
                  m_unansweredAddress.clear();
                  // The daemon answers: its own bus's handshake is quick.
                  if (m_address != wanted || !m_bus.isConnected()) {
                      // Skipped when an overlapping connect has already opened this address.
                      // Otherwise the old connection has to go first, because connectToBus hands
                      // back an existing connection of the same name.
                      disconnect();
                      m_address = wanted;
                      m_bus = QDBusConnection::connectToBus(m_address, connectionName);
                  }
                  connected(m_bus.isConnected());
              });
}

void IbusInputSource::disconnect()
{
    if (m_address.isEmpty())
        return;
    // The member's own handle is dropped first, because Qt keeps the connection open while a
    // QDBusConnection still refers to it.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
    m_address.clear();
}

Subscription IbusInputSource::read(Done done)
{
    const auto pending = std::make_shared<Done>(std::move(done));
    // connect may call back before it returns: when there is no address, when the connection still
    // stands or when the daemon is not yet to be asked again. The local pending keeps the callback
    // alive until then.
    connect([this, weakPending = std::weak_ptr<Done>(pending)](bool connected) {
        const auto pending = weakPending.lock();
        if (!pending || !*pending)
            return;
        if (!connected) {
            // Emptied before it is called, so it is not delivered twice and a cancellation from
            // inside does not destroy the running function.
            std::exchange(*pending, nullptr)(std::nullopt);
            return;
        }
        readEngines(pending);
    });
    // This strong reference keeps the callback alive while the ping and the global engine are
    // awaited through weak ones; without it their lock would fail.
    return Subscription([pending] { *pending = nullptr; });
}

void IbusInputSource::readEngines(const std::shared_ptr<Done>& pending)
{
    const QDBusMessage globalEngine =
        QDBusMessage::createMethodCall(serviceName, ibusPath, "org.freedesktop.DBus.Properties",
                                       "Get")
        << QString(ibusInterface) << QString("GlobalEngine");
    callAsync(m_bus, globalEngine, &m_calls,
              [this, weakPending = std::weak_ptr<Done>(pending)](const Reply& reply) {
                  const auto pending = weakPending.lock();
                  if (!pending || !*pending)
                      return;
                  if (!reply) {
                      std::exchange(*pending, nullptr)(std::nullopt);
                      return;
                  }
                  // An engine that cannot be read is no failure: the default engine is still asked
                  // for.
                  const auto current = reply->isEmpty() ? std::nullopt : engineName(reply->first());
                  QStringList names;
                  if (current)
                      names << *current;
                  // A current engine of xkb:us::eng is thus asked for and listed once.
                  if (!names.contains(QLatin1String(defaultEngine)))
                      names << QLatin1String(defaultEngine);
                  callAsync(m_bus, ibusCall("GetEnginesByNames") << names, &m_calls,
                            [this, pending, current, names](const Reply& engines) {
                                // This step holds pending itself, so a cancellation shows as an
                                // empty function rather than a failed lock.
                                if (!*pending)
                                    return;
                                if (!engines || engines->isEmpty() ||
                                    !engines->first().canConvert<QDBusArgument>()) {
                                    std::exchange(*pending, nullptr)(std::nullopt);
                                    return;
                                }
                                const auto known = qvariant_cast<QDBusArgument>(engines->first());
                                QStringList knownNames;
                                known.beginArray();
                                while (!known.atEnd()) {
                                    QDBusVariant engine;
                                    known >> engine;
                                    if (const auto name = engineName(engine.variant()))
                                        knownNames << *name;
                                }
                                known.endArray();
                                Sources sources;
                                if (current)
                                    sources.current = current->toStdString();
                                // In the order asked, whatever order the daemon answers in.
                                for (const QString& name : names) {
                                    // An engine the daemon did not return is left out of the list,
                                    // though current may still name it.
                                    if (!knownNames.contains(name))
                                        continue;
                                    SourceId id = name.toStdString();
                                    // Has to come before id is moved from below.
                                    const bool ascii = isAsciiCapable(id);
                                    sources.enabled.push_back({std::move(id), ascii, true});
                                }
                                std::exchange(*pending, nullptr)(sources);
                            });
              });
}

bool IbusInputSource::isAsciiCapable(const SourceId& source) const
{
    // xkb:<layout>:<variant>:<languages>
    if (!source.starts_with(xkbPrefix))
        return false;
    const std::string_view rest = std::string_view(source).substr(xkbPrefix.size());
    // "xkb:us:intl:eng" splits into layout us and variant intl; "xkb:us::eng" has an empty
    // variant. Without a colon after the layout the id counts as not ASCII-capable.
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view variant = rest.substr(colon + 1);
    return m_layouts.isLatin(rest.substr(0, colon), variant.substr(0, variant.find(':')));
}

void IbusInputSource::select(const SourceId& source)
{
    callWithoutWaiting(m_bus, ibusCall("SetGlobalEngine") << QString::fromStdString(source));
}

} // namespace wordlark::input_method
