#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// What a later start of wordlark asks of the running one, and its line on
// the instance socket: the command; for paste and new, one space and the
// keyword (an escaped field, see line_field.h); then, for a command that may
// show a window (all but quit), optionally one space and the activation
// token the desktop gave the later start, 1 to 200 printable ASCII
// characters. The one place that knows that text.
struct InstanceRequest {
    enum class Command { open, settings, quit, paste, newPrompt };

    static constexpr std::size_t maximumTokenLength = 200;
    // The longest keyword a command carries, in bytes: far more than a few
    // nested sub-folders and a file name take.
    static constexpr std::size_t maximumKeywordLength = 1024;
    // The longest line a client may send; anything longer is not a command.
    static constexpr std::size_t maximumLineLength =
        16 + 3 * maximumKeywordLength + 1 + maximumTokenLength;

    Command command = Command::open;
    // Empty for none.
    std::string activationToken;
    // For paste and new; never empty there.
    std::string keyword;

    bool operator==(const InstanceRequest&) const = default;

    // Whether the command carries a keyword, and whether the running
    // instance answers it (see InstanceReply) before it hangs up.
    static bool takesKeyword(Command command);
    static bool isAnswered(Command command) { return takesKeyword(command); }

    // None for anything but a command line; a token is taken only after a
    // command that shows a window, and only a well-formed one.
    static std::optional<InstanceRequest> parse(std::string_view line);
    // The line, ending in a line feed. A token that is not well-formed, or
    // that comes with a command that shows no window, is left out.
    std::string text() const;
};

} // namespace wordlark
