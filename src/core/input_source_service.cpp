#include "input_source_service.h"

#include "app_logger.h"
#include "platform.h"
#include "preferences.h"

#include <algorithm>

namespace wordlark {

bool InputSourceService::isEnabled()
{
    const Preferences& preferences = Platform::preferences();
    return !preferences.contains(enabledKey) || preferences.boolValue(enabledKey);
}

void InputSourceService::switchToRomanInputSourceIfNeeded()
{
    if (!isEnabled())
        return;
    m_reading = Platform::inputSource().readSources(
        [this](const InputSourcePort::Sources& sources) { switchToRoman(sources); });
}

void InputSourceService::switchToRoman(const InputSourcePort::Sources& sources)
{
    // Without a current source there would be nothing to go back to: leave
    // the keyboard, and whatever is saved, as they are.
    if (!sources.current)
        return;
    m_savedInputSource = sources.current;
    // The first enabled source that types ASCII and can be selected.
    const auto roman = std::find_if(sources.enabled.begin(), sources.enabled.end(),
                                    [](const InputSourcePort::Source& source) {
                                        return source.asciiCapable && source.selectCapable;
                                    });
    if (roman != sources.enabled.end()) {
        Platform::inputSource().select(roman->id);
        AppLogger::shared().log("input source switched to roman");
    } else {
        AppLogger::shared().log("input source switch failed: roman input source not found");
    }
}

void InputSourceService::restoreInputSourceIfNeeded()
{
    // A switch still waiting for its answer never comes.
    m_reading.reset();
    if (!isEnabled() || !m_savedInputSource)
        return;
    Platform::inputSource().select(*m_savedInputSource);
    m_savedInputSource.reset();
    AppLogger::shared().log("input source restored");
}

} // namespace wordlark
