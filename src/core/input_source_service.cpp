#include "input_source_service.h"

#include "app_logger.h"
#include "platform.h"
#include "preferences.h"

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
    InputSourcePort& sources = Platform::inputSource();
    auto current = sources.currentSource();
    // Without a current source there would be nothing to go back to: leave
    // the keyboard, and whatever is saved, as they are.
    if (!current)
        return;
    m_savedInputSource = std::move(current);
    if (const auto roman = romanInputSource()) {
        sources.select(*roman);
        AppLogger::shared().log("input source switched to roman");
    } else {
        AppLogger::shared().log("input source switch failed: roman input source not found");
    }
}

void InputSourceService::restoreInputSourceIfNeeded()
{
    if (!isEnabled() || !m_savedInputSource)
        return;
    Platform::inputSource().select(*m_savedInputSource);
    m_savedInputSource.reset();
    AppLogger::shared().log("input source restored");
}

std::optional<InputSourcePort::SourceId> InputSourceService::romanInputSource() const
{
    InputSourcePort& sources = Platform::inputSource();
    for (const auto& source : sources.enabledSources()) {
        if (sources.isAsciiCapable(source) && sources.isSelectCapable(source))
            return source;
    }
    return std::nullopt;
}

} // namespace wordlark
