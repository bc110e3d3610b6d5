/*
 * Converts a command's outcome to its socket line and back. The message goes through line_field,
 * so its spaces and line feeds cannot be taken for the line's own.
 */
#include "instance_reply.h"

#include "line_field.h"

namespace wordlark {

std::optional<InstanceReply> InstanceReply::parse(std::string_view line)
{
    if (!line.ends_with('\n'))
        return std::nullopt;
    line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    const std::string_view outcome = line.substr(0, space);
    if (outcome != "ok" && outcome != "failed")
        return std::nullopt;
    InstanceReply reply{.succeeded = outcome == "ok", .message = {}};
    if (space == std::string_view::npos)
        return reply;
    auto message = unescapedField(line.substr(space + 1));
    // "ok " with nothing after the space is refused; text() leaves the space out when the message
    // is empty.
    if (!message || message->empty())
        return std::nullopt;
    reply.message = std::move(*message);
    return reply;
}

std::string InstanceReply::text() const
{
    std::string text = succeeded ? "ok" : "failed";
    if (!message.empty())
        text += ' ' + escapedField(message);
    return text + '\n';
}

} // namespace wordlark
