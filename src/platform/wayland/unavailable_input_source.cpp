/*
 * Reports that there is no current input source and logs this on the first call only, which m_told
 * remembers.
 */
#include "unavailable_input_source.h"

#include "app_logger.h"

namespace wordlark::wayland {

std::optional<InputSourcePort::SourceId> UnavailableInputSource::currentSource()
{
    if (!m_told) {
        AppLogger::shared().log("input source switch unavailable: the compositor offers no layout "
                                "switching");
        m_told = true;
    }
    return std::nullopt;
}

} // namespace wordlark::wayland
