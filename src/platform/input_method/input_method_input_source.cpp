#include "input_method_input_source.h"

#include "quick_call.h"

namespace wordlark::input_method {

namespace {

constexpr std::string_view fcitxPrefix = "fcitx5/";
constexpr std::string_view ibusPrefix = "ibus/";
constexpr std::string_view fallbackPrefix = "layout/";

} // namespace

InputMethodInputSource::InputMethodInputSource(InputSourcePort& fallback)
    : m_sessionBus(QDBusConnection::sessionBus()),
      m_owners(QString::fromLatin1(FcitxInputSource::serviceName), m_sessionBus,
               QDBusServiceWatcher::WatchForOwnerChange),
      m_fcitx(m_sessionBus, m_layouts), m_ibus(m_sessionBus, m_layouts), m_fallback(fallback)
{
    // Watching first, then asking: a change in between is not missed.
    m_owners.addWatchedService(QString::fromLatin1(IbusInputSource::serviceName));
    QObject::connect(&m_owners, &QDBusServiceWatcher::serviceOwnerChanged, &m_owners,
                     [this](const QString& name, const QString&, const QString& newOwner) {
                         const bool runs = !newOwner.isEmpty();
                         if (name == QLatin1String(FcitxInputSource::serviceName))
                             m_fcitxRuns = runs;
                         else if (name == QLatin1String(IbusInputSource::serviceName))
                             m_ibusRuns = runs;
                     });
    m_fcitxRuns = nameHasOwner(m_sessionBus, FcitxInputSource::serviceName);
    m_ibusRuns = nameHasOwner(m_sessionBus, IbusInputSource::serviceName);
}

InputMethodInputSource::Choice InputMethodInputSource::choose()
{
    if (m_fcitxRuns)
        return {m_fcitx, fcitxPrefix};
    if (m_ibusRuns && m_ibus.connect())
        return {m_ibus, ibusPrefix};
    return {m_fallback, fallbackPrefix};
}

std::optional<InputSourcePort::SourceId> InputMethodInputSource::localId(const Choice& choice,
                                                                         const SourceId& source)
{
    if (!source.starts_with(choice.prefix))
        return std::nullopt;
    return source.substr(choice.prefix.size());
}

std::optional<InputSourcePort::SourceId> InputMethodInputSource::currentSource()
{
    const Choice choice = choose();
    const auto current = choice.port.currentSource();
    if (!current)
        return std::nullopt;
    return std::string(choice.prefix) + *current;
}

std::vector<InputSourcePort::SourceId> InputMethodInputSource::enabledSources()
{
    const Choice choice = choose();
    std::vector<SourceId> sources;
    for (const auto& source : choice.port.enabledSources())
        sources.push_back(std::string(choice.prefix) + source);
    return sources;
}

bool InputMethodInputSource::isAsciiCapable(const SourceId& source)
{
    const Choice choice = choose();
    const auto local = localId(choice, source);
    return local && choice.port.isAsciiCapable(*local);
}

bool InputMethodInputSource::isSelectCapable(const SourceId& source)
{
    const Choice choice = choose();
    const auto local = localId(choice, source);
    return local && choice.port.isSelectCapable(*local);
}

void InputMethodInputSource::select(const SourceId& source)
{
    const Choice choice = choose();
    if (const auto local = localId(choice, source))
        choice.port.select(*local);
}

std::string InputMethodInputSource::unavailableReason()
{
    return choose().port.unavailableReason();
}

} // namespace wordlark::input_method
