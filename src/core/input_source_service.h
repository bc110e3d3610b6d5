#pragma once

#include "input_source_port.h"
#include "preference_keys.h"

#include <optional>
#include <string_view>

namespace wordlark {

// Switches the keyboard to a Roman (ASCII) input source while the command
// panel is shown and puts the previous source back when it is dismissed,
// unless the switchToRomanInputSource setting is off. Keeps one saved source;
// every switch replaces it.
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
    // The first enabled source that types ASCII and can be selected.
    std::optional<InputSourcePort::SourceId> romanInputSource() const;

    std::optional<InputSourcePort::SourceId> m_savedInputSource;
};

} // namespace wordlark
