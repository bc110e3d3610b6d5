#include "ibus_input_source.h"

#include "ibus_address.h"
#include "latin_layouts.h"
#include "quick_call.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QStringList>
#include <algorithm>
#include <string_view>

namespace wordlark::input_method {

namespace {

constexpr const char* connectionName = "wordlark-ibus";
constexpr const char* ibusPath = "/org/freedesktop/IBus";
constexpr const char* ibusInterface = "org.freedesktop.IBus";
constexpr std::string_view xkbPrefix = "xkb:";
// IBus's own choice when nothing else is set up.
constexpr const char* defaultEngine = "xkb:us::eng";
// A daemon that did not answer costs the panel one short wait at most this often.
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
    disconnect();
}

bool IbusInputSource::connect()
{
    const auto address = IbusAddress::find();
    if (!address) {
        disconnect();
        return false;
    }
    const QString wanted = QString::fromStdString(*address);
    if (wanted == m_address && m_bus.isConnected())
        return true;
    disconnect();
    const auto now = std::chrono::steady_clock::now();
    if (wanted == m_unansweredAddress && now - m_unansweredAt < askAgainAfter)
        return false;
    if (!callQuickly(m_sessionBus, QDBusMessage::createMethodCall(
                                       serviceName, "/", "org.freedesktop.DBus.Peer", "Ping"))) {
        m_unansweredAddress = wanted;
        m_unansweredAt = now;
        return false;
    }
    m_unansweredAddress.clear();
    m_address = wanted;
    m_bus = QDBusConnection::connectToBus(m_address, connectionName);
    return m_bus.isConnected();
}

void IbusInputSource::disconnect()
{
    if (m_address.isEmpty())
        return;
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(connectionName);
    m_address.clear();
}

std::optional<InputSourcePort::SourceId> IbusInputSource::currentSource()
{
    const auto reply =
        callQuickly(m_bus, QDBusMessage::createMethodCall(serviceName, ibusPath,
                                                          "org.freedesktop.DBus.Properties", "Get")
                               << QString(ibusInterface) << QString("GlobalEngine"));
    if (!reply || reply->isEmpty())
        return std::nullopt;
    const auto name = engineName(reply->first());
    if (!name)
        return std::nullopt;
    return name->toStdString();
}

std::vector<InputSourcePort::SourceId> IbusInputSource::enabledSources()
{
    std::vector<SourceId> names;
    if (const auto current = currentSource())
        names.push_back(*current);
    if (std::find(names.begin(), names.end(), defaultEngine) == names.end())
        names.emplace_back(defaultEngine);
    return knownEngines(names);
}

bool IbusInputSource::isAsciiCapable(const SourceId& source)
{
    // xkb:<layout>:<variant>:<languages>
    if (!source.starts_with(xkbPrefix))
        return false;
    const std::string_view rest = std::string_view(source).substr(xkbPrefix.size());
    const std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view variant = rest.substr(colon + 1);
    return m_layouts.isLatin(rest.substr(0, colon), variant.substr(0, variant.find(':')));
}

bool IbusInputSource::isSelectCapable(const SourceId& source)
{
    return !source.empty();
}

void IbusInputSource::select(const SourceId& source)
{
    callWithoutWaiting(m_bus, ibusCall("SetGlobalEngine") << QString::fromStdString(source));
}

std::vector<InputSourcePort::SourceId>
IbusInputSource::knownEngines(const std::vector<SourceId>& names)
{
    QStringList asked;
    for (const auto& name : names)
        asked << QString::fromStdString(name);
    const auto reply = callQuickly(m_bus, ibusCall("GetEnginesByNames") << asked);
    if (!reply || reply->isEmpty() || !reply->first().canConvert<QDBusArgument>())
        return {};
    const auto engines = qvariant_cast<QDBusArgument>(reply->first());
    std::vector<SourceId> known;
    engines.beginArray();
    while (!engines.atEnd()) {
        QDBusVariant engine;
        engines >> engine;
        if (const auto name = engineName(engine.variant()))
            known.push_back(name->toStdString());
    }
    engines.endArray();
    // In the order asked, whatever order the daemon answers in.
    std::vector<SourceId> ordered;
    for (const auto& name : names)
        if (std::find(known.begin(), known.end(), name) != known.end())
            ordered.push_back(name);
    return ordered;
}

} // namespace wordlark::input_method
