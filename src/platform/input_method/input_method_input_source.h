#pragma once

#include "fcitx_input_source.h"
#include "ibus_input_source.h"
#include "input_source_port.h"
#include "latin_layouts.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <string_view>

namespace wordlark::input_method {

// The input source of the session, chosen afresh on every call: Fcitx 5 when
// its name is owned on the session bus, else IBus when its daemon runs, else
// the port it was given (the display server's keyboard layouts); a framework
// that does not answer gives way to the layouts too. Fcitx comes first
// because it also serves IBus's clients under IBus's name. Who owns the names
// is followed through the bus's own announcements, and the frameworks are
// asked without waiting: the panel never waits for one.
//
// Source ids carry the framework they came from, so an id saved before a
// framework started or quit selects nothing afterwards.
class InputMethodInputSource final : public InputSourcePort {
public:
    explicit InputMethodInputSource(InputSourcePort& fallback);

    Subscription readSources(SourcesHandler done) override;
    void select(const SourceId& source) override;
    // An input method framework switches wherever it runs.
    std::string unavailableReason() override;

private:
    // The prefix of the ids of whoever serves now.
    std::string_view chosenPrefix() const;

    QDBusConnection m_sessionBus;
    QDBusServiceWatcher m_owners;
    bool m_fcitxRuns = false;
    bool m_ibusRuns = false;
    xkb::LatinLayouts m_layouts;
    FcitxInputSource m_fcitx;
    IbusInputSource m_ibus;
    InputSourcePort& m_fallback;
    QObject m_calls;
};

} // namespace wordlark::input_method
