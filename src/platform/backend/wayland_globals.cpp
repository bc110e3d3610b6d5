/*
 * Records announced interfaces by name and answers version queries from that record. offers goes
 * through version, so an interface that was not added fails at whatever minimum is asked.
 */
#include "wayland_globals.h"

#include <algorithm>

namespace wordlark {

WaylandGlobals::WaylandGlobals(std::initializer_list<std::pair<std::string, std::uint32_t>> globals)
{
    for (const auto& [interface, version] : globals)
        add(interface, version);
}

void WaylandGlobals::add(std::string_view interface, std::uint32_t version)
{
    // The map's transparent comparison looks the view up without building a string first.
    const auto found = m_versions.find(interface);
    if (found == m_versions.end())
        m_versions.emplace(std::string(interface), version);
    else
        found->second = std::max(found->second, version);
}

std::optional<std::uint32_t> WaylandGlobals::version(std::string_view interface) const
{
    const auto found = m_versions.find(interface);
    if (found == m_versions.end())
        return std::nullopt;
    return found->second;
}

bool WaylandGlobals::offers(std::string_view interface, std::uint32_t minimumVersion) const
{
    // With version 3 stored, a minimum of 3 passes and 4 fails.
    const auto offered = version(interface);
    return offered && *offered >= minimumVersion;
}

} // namespace wordlark
