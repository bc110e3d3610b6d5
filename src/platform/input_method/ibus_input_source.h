#pragma once

#include "input_source_port.h"

#include <QDBusConnection>
#include <QString>
#include <chrono>

namespace wordlark::xkb {
class LatinLayouts;
}

namespace wordlark::input_method {

// IBus engines through IBus's own bus. The daemon knows the global engine but
// not the user's list of engines (its panel keeps that), so the sources are
// the global engine and IBus's default engine, xkb:us::eng, as far as the
// daemon has them. Keyboard layout engines of Latin letters
// ("xkb:<layout>:<variant>:<language>") are ASCII-capable.
class IbusInputSource final : public InputSourcePort {
public:
    // The name the daemon owns on the session bus.
    static constexpr const char* serviceName = "org.freedesktop.IBus";

    IbusInputSource(QDBusConnection sessionBus, xkb::LatinLayouts& layouts);
    ~IbusInputSource() override;
    IbusInputSource(const IbusInputSource&) = delete;
    IbusInputSource& operator=(const IbusInputSource&) = delete;

    // Whether a daemon's bus is reachable; connects, or connects again after
    // the daemon was restarted. A daemon that does not answer on the session
    // bus is not connected to (the handshake on its own bus would wait for it
    // without end), nor asked again for a while.
    bool connect();

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override;
    bool isAsciiCapable(const SourceId& source) override;
    bool isSelectCapable(const SourceId& source) override;
    // Asks without waiting: the panel does not wait for the switch.
    void select(const SourceId& source) override;

private:
    void disconnect();
    // The engines of these names the daemon has, in this order.
    std::vector<SourceId> knownEngines(const std::vector<SourceId>& names);

    QDBusConnection m_sessionBus;
    xkb::LatinLayouts& m_layouts;
    QString m_address;
    QDBusConnection m_bus{QString()};
    QString m_unansweredAddress;
    std::chrono::steady_clock::time_point m_unansweredAt;
};

} // namespace wordlark::input_method
