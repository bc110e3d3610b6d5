#pragma once

#include "input_source_port.h"
#include "preference_keys.h"

#include <optional>
#include <string_view>

namespace wordlark {

// Switches the keyboard to a Roman (ASCII) input source while the command
// panel is shown and puts the previous source back when it is dismissed,
// unless the switchToRomanInputSource setting is off. Keeps one saved source;
// every switch replaces it. The switch comes when the sources have been read,
// which an input method framework answers later: the panel never waits for
// it, and a dismissal before the answer cancels the switch.
class InputSourceService {
public:
    static constexpr std::string_view enabledKey = PreferenceKeys::switchToRomanInputSource;

    InputSourceService() = default;
    InputSourceService(const InputSourceService&) = delete;
    InputSourceService& operator=(const InputSourceService&) = delete;

    // On unless the setting is stored as false; read afresh on every access.
    static bool isEnabled();
    void switchToRomanInputSourceIfNeeded();
    void restoreInputSourceIfNeeded();

    const std::optional<InputSourcePort::SourceId>& savedInputSource() const
    {
        return m_savedInputSource;
    }

private:
    void switchToRoman(const InputSourcePort::Sources& sources);

    std::optional<InputSourcePort::SourceId> m_savedInputSource;
    Subscription m_reading;
};

} // namespace wordlark
