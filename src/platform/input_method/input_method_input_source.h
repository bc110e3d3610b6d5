#pragma once

#include "fcitx_input_source.h"
#include "ibus_input_source.h"
#include "input_source_port.h"
#include "latin_layouts.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <string_view>

namespace wordlark::input_method {

// The input source of the session, chosen afresh on every call: Fcitx 5 when
// its name is owned on the session bus, else IBus when its daemon runs, else
// the port it was given (the display server's keyboard layouts). Fcitx comes
// first because it also serves IBus's clients under IBus's name. Who owns the
// names is followed through the bus's own announcements, so the panel does
// not ask the bus on every call.
//
// Source ids carry the framework they came from, so an id saved before a
// framework started or quit selects nothing afterwards.
class InputMethodInputSource final : public InputSourcePort {
public:
    explicit InputMethodInputSource(InputSourcePort& fallback);

    std::optional<SourceId> currentSource() override;
    std::vector<SourceId> enabledSources() override;
    bool isAsciiCapable(const SourceId& source) override;
    bool isSelectCapable(const SourceId& source) override;
    void select(const SourceId& source) override;
    // An input method framework switches wherever it runs.
    std::string unavailableReason() override;

private:
    struct Choice {
        InputSourcePort& port;
        std::string_view prefix;
    };
    Choice choose();
    // The source id as the chosen port knows it, or none when the id came
    // from another port.
    static std::optional<SourceId> localId(const Choice& choice, const SourceId& source);

    QDBusConnection m_sessionBus;
    QDBusServiceWatcher m_owners;
    bool m_fcitxRuns = false;
    bool m_ibusRuns = false;
    xkb::LatinLayouts m_layouts;
    FcitxInputSource m_fcitx;
    IbusInputSource m_ibus;
    InputSourcePort& m_fallback;
};

} // namespace wordlark::input_method
