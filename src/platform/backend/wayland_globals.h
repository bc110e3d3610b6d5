#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace wordlark {

// The globals a Wayland compositor announced to Wordlark: each interface's
// name and the version offered. What the back-ends judge a compositor by,
// rather than by its name.
class WaylandGlobals {
public:
    WaylandGlobals() = default;
    WaylandGlobals(std::initializer_list<std::pair<std::string, std::uint32_t>> globals);

    // An interface announced more than once counts with its highest version.
    void add(std::string_view interface, std::uint32_t version);
    // The version offered; none when the interface is not.
    std::optional<std::uint32_t> version(std::string_view interface) const;
    bool offers(std::string_view interface, std::uint32_t minimumVersion = 1) const;

private:
    std::map<std::string, std::uint32_t, std::less<>> m_versions;
};

} // namespace wordlark
