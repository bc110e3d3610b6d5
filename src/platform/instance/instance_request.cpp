#include "instance_request.h"

#include <algorithm>

namespace wordlark {

namespace {

bool isToken(std::string_view text)
{
    return !text.empty() && text.size() <= InstanceRequest::maximumTokenLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::optional<InstanceRequest::Command> commandNamed(std::string_view name)
{
    using Command = InstanceRequest::Command;
    if (name == "open")
        return Command::open;
    if (name == "settings")
        return Command::settings;
    if (name == "quit")
        return Command::quit;
    return std::nullopt;
}

} // namespace

std::optional<InstanceRequest> InstanceRequest::parse(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    const std::size_t space = line.find(' ');
    const auto command = commandNamed(line.substr(0, space));
    if (!command)
        return std::nullopt;
    if (space == std::string_view::npos)
        return InstanceRequest{.command = *command, .activationToken = {}};
    const std::string_view token = line.substr(space + 1);
    if (*command == Command::quit || !isToken(token))
        return std::nullopt;
    return InstanceRequest{.command = *command, .activationToken = std::string(token)};
}

std::string InstanceRequest::text() const
{
    std::string text;
    switch (command) {
    case Command::open:
        text = "open";
        break;
    case Command::settings:
        text = "settings";
        break;
    case Command::quit:
        text = "quit";
        break;
    }
    if (command != Command::quit && isToken(activationToken))
        text += ' ' + activationToken;
    return text + '\n';
}

} // namespace wordlark
