#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wordlark {

// A running application that can receive a paste. On X11 it is a top-level
// window: its id, the process id it announces (0 when unknown) and its class.
struct TargetApplication {
    std::uint64_t windowId = 0;
    std::int32_t processId = 0;
    std::optional<std::string> windowClass;

    // The same application: the same window, or windows of one known process.
    bool isSameApplication(const TargetApplication& other) const
    {
        return windowId == other.windowId || (processId != 0 && processId == other.processId);
    }

    friend bool operator==(const TargetApplication&, const TargetApplication&) = default;
};

} // namespace wordlark
