/*
 * Routes reads and selections to Fcitx, IBus or the fallback port, and tags source ids with a
 * prefix for whoever supplied them. Two flags, set by a first query in the constructor and by the
 * session bus's owner announcements, decide the route. readSources adds the prefix and turns to
 * the layouts when a framework gives no sources; select strips the prefix and passes on the rest
 * if that party may serve it.
 */
#include "input_method_input_source.h"

#include "quick_call.h"

#include <memory>

namespace wordlark::input_method {

namespace {

constexpr std::string_view fcitxPrefix = "fcitx5/";
constexpr std::string_view ibusPrefix = "ibus/";
constexpr std::string_view fallbackPrefix = "layout/";

InputSourcePort::Sources prefixed(InputSourcePort::Sources sources, std::string_view prefix)
{
    // Without a current source there is nothing to tag, and it stays unset rather than becoming a
    // bare prefix.
    if (sources.current)
        sources.current = std::string(prefix) + *sources.current;
    for (auto& source : sources.enabled)
        source.id = std::string(prefix) + source.id;
    return sources;
}

QDBusMessage nameHasOwner(const char* name)
{
    return QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner")
           << QString::fromLatin1(name);
}

} // namespace

InputMethodInputSource::InputMethodInputSource(InputSourcePort& fallback)
    : m_sessionBus(QDBusConnection::sessionBus()),
      m_owners(QString::fromLatin1(FcitxInputSource::serviceName), m_sessionBus,
               QDBusServiceWatcher::WatchForOwnerChange),
      m_fcitx(m_sessionBus, m_layouts), m_ibus(m_sessionBus, m_layouts), m_fallback(fallback)
{
    // Watching first, then asking: a change in between is not missed, and
    // the answer comes before any later announcement.
    m_owners.addWatchedService(QString::fromLatin1(IbusInputSource::serviceName));
    QObject::connect(&m_owners, &QDBusServiceWatcher::serviceOwnerChanged, &m_owners,
                     [this](const QString& name, const QString&, const QString& newOwner) {
                         // An empty new owner means the name was released.
                         const bool runs = !newOwner.isEmpty();
                         if (name == QLatin1String(FcitxInputSource::serviceName))
                             m_fcitxRuns = runs;
                         else if (name == QLatin1String(IbusInputSource::serviceName))
                             m_ibusRuns = runs;
                     });
    for (const auto& [name, runs] : {std::pair{FcitxInputSource::serviceName, &m_fcitxRuns},
                                     std::pair{IbusInputSource::serviceName, &m_ibusRuns}})
        callAsync(m_sessionBus, nameHasOwner(name), &m_calls, [runs](const Reply& reply) {
            // A failed query leaves the flag as it stands: false unless an announcement has set
            // it.
            if (reply && !reply->isEmpty())
                *runs = reply->first().toBool();
        });
}

Subscription InputMethodInputSource::readSources(SourcesHandler done)
{
    // Whichever reading is under way ends with the subscription.
    struct Reading {
        SourcesHandler done;
        Subscription framework;
        Subscription fallback;
    };
    const auto reading = std::make_shared<Reading>();
    reading->done = std::move(done);
    const auto answer = [this, weakReading = std::weak_ptr<Reading>(reading)](
                            const std::optional<Sources>& sources, std::string_view prefix) {
        // The handler given to the framework holds the reading weakly; the subscription returned
        // below owns it, so once that is gone a late answer stops here.
        const auto reading = weakReading.lock();
        if (!reading || !reading->done)
            return;
        if (sources) {
            reading->done(prefixed(*sources, prefix));
            return;
        }
        // A framework that does not answer: the keyboard layouts serve.
        reading->fallback = m_fallback.readSources([reading](const Sources& layouts) {
            // This handler holds the reading itself, so a cancellation shows in the emptied done.
            if (reading->done)
                reading->done(prefixed(layouts, fallbackPrefix));
        });
    };
    // The route is settled when the read starts; a flag that changes later does not redirect it.
    if (m_fcitxRuns)
        reading->framework = m_fcitx.read(
            [answer](const std::optional<Sources>& sources) { answer(sources, fcitxPrefix); });
    else if (m_ibusRuns)
        reading->framework = m_ibus.read(
            [answer](const std::optional<Sources>& sources) { answer(sources, ibusPrefix); });
    else
        answer(std::nullopt, fallbackPrefix);
    return Subscription([reading] { reading->done = nullptr; });
}

std::string_view InputMethodInputSource::chosenPrefix() const
{
    // Same order as in readSources, so that select accepts the ids of the framework a read would
    // ask.
    if (m_fcitxRuns)
        return fcitxPrefix;
    if (m_ibusRuns)
        return ibusPrefix;
    return fallbackPrefix;
}

void InputMethodInputSource::select(const SourceId& source)
{
    // An id from another framework than the one serving selects nothing;
    // the layouts' ids also serve while a framework that did not answer is
    // running.
    const auto local = [&source](std::string_view prefix) -> std::optional<SourceId> {
        // "ibus/xkb:us::eng" under the prefix "ibus/" leaves "xkb:us::eng", the form the IBus side
        // works with.
        if (!source.starts_with(prefix))
            return std::nullopt;
        return source.substr(prefix.size());
    };
    // With both frameworks running this is "fcitx5/", so "ibus/xkb:us::eng" matches its own prefix
    // but not the chosen one, and nothing is sent.
    const std::string_view chosen = chosenPrefix();
    if (const auto id = local(fallbackPrefix))
        m_fallback.select(*id);
    else if (const auto fcitx = local(fcitxPrefix); fcitx && chosen == fcitxPrefix)
        m_fcitx.select(*fcitx);
    else if (const auto ibus = local(ibusPrefix); ibus && chosen == ibusPrefix)
        m_ibus.select(*ibus);
}

std::string InputMethodInputSource::unavailableReason()
{
    // With a framework running the answer is an empty string, whatever the fallback would report.
    return chosenPrefix() == fallbackPrefix ? m_fallback.unavailableReason() : std::string();
}

} // namespace wordlark::input_method
