#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// What a later start of wordlark asks of the running one, and its line on
// the instance socket: the command, optionally followed (open, settings) by
// one space and the activation token the desktop gave the later start, 1 to
// 200 printable ASCII characters. The one place that knows that text.
struct InstanceRequest {
    enum class Command { open, settings, quit };

    static constexpr std::size_t maximumTokenLength = 200;
    // The longest line a client may send; anything longer is not a command.
    static constexpr std::size_t maximumLineLength = 16 + maximumTokenLength;

    Command command = Command::open;
    // Empty for none.
    std::string activationToken;

    bool operator==(const InstanceRequest&) const = default;

    // None for anything but a command line; a token is taken only after a
    // command that shows a window, and only a well-formed one.
    static std::optional<InstanceRequest> parse(std::string_view line);
    // The line, ending in a line feed. A token that is not well-formed, or
    // that comes with quit, is left out.
    std::string text() const;
};

} // namespace wordlark
