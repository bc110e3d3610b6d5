#pragma once

#include "input_source_port.h"
#include "subscription.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace wordlark::xkb {
class LatinLayouts;
}

namespace wordlark::input_method {

// IBus engines through IBus's own bus. The daemon knows the global engine but
// not the user's list of engines (its panel keeps that), so the sources are
// the global engine and IBus's default engine, xkb:us::eng, as far as the
// daemon has them. Keyboard layout engines of Latin letters
// ("xkb:<layout>:<variant>:<language>") are ASCII-capable. Nothing here waits
// for the daemon.
class IbusInputSource {
public:
    using Sources = InputSourcePort::Sources;
    using SourceId = InputSourcePort::SourceId;

    // The name the daemon owns on the session bus.
    static constexpr const char* serviceName = "org.freedesktop.IBus";

    IbusInputSource(QDBusConnection sessionBus, xkb::LatinLayouts& layouts);
    ~IbusInputSource();
    IbusInputSource(const IbusInputSource&) = delete;
    IbusInputSource& operator=(const IbusInputSource&) = delete;

    // Asks without waiting, connecting to the daemon's bus first (again after
    // a restart of the daemon); the sources come on a later turn of the event
    // loop, none when no daemon's bus is reachable or it does not answer
    // within the bound.
    [[nodiscard]] Subscription read(std::function<void(const std::optional<Sources>&)> done);
    // Sent without waiting for the answer.
    void select(const SourceId& source);
    bool isAsciiCapable(const SourceId& source) const;

private:
    using Done = std::function<void(const std::optional<Sources>&)>;

    // Calls back with whether the daemon's bus is connected. A daemon that
    // does not answer on the session bus is not connected to (the handshake
    // on its own bus would wait for it), nor asked again for a while.
    void connect(std::function<void(bool)> connected);
    void disconnect();
    void readEngines(const std::shared_ptr<Done>& done);

    QDBusConnection m_sessionBus;
    xkb::LatinLayouts& m_layouts;
    QString m_address;
    QDBusConnection m_bus{QString()};
    QString m_unansweredAddress;
    std::chrono::steady_clock::time_point m_unansweredAt;
    // Replies that come after the object is gone are dropped with it.
    QObject m_calls;
};

} // namespace wordlark::input_method
