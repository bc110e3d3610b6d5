#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// How the running instance answers a command that reports back (paste,
// new), and its line on the instance socket: "ok" or "failed", then
// optionally one space and the message for the user (an escaped field, see
// line_field.h).
struct InstanceReply {
    // The longest line a client reads.
    static constexpr std::size_t maximumLineLength = 64 * 1024;

    bool succeeded = false;
    // One sentence or more for the user; may be empty.
    std::string message;

    bool operator==(const InstanceReply&) const = default;

    static std::optional<InstanceReply> parse(std::string_view line);
    // The line, ending in a line feed.
    std::string text() const;
};

} // namespace wordlark
