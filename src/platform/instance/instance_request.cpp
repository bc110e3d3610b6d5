/*
 * Converts a request to its socket line and back. text() writes the command name, the escaped
 * keyword and the token in that order; parse splits the line at spaces and reads the parts in the
 * same order, refusing the whole line when one does not fit. Both directions share takesKeyword,
 * mayShowWindow and isToken, so a change to one of these rules applies to writing and reading
 * together.
 */
#include "instance_request.h"

#include "line_field.h"

#include <algorithm>
#include <vector>

namespace wordlark {

namespace {

bool isToken(std::string_view text)
{
    // The lower bound shuts out the space and line feed that would break up the line. Bytes from
    // 0x80 up fail one of the two bounds whether char is signed or not.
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
    if (name == "paste")
        return Command::paste;
    if (name == "new")
        return Command::newPrompt;
    return std::nullopt;
}

std::string_view commandName(InstanceRequest::Command command)
{
    using Command = InstanceRequest::Command;
    switch (command) {
    case Command::open:
        return "open";
    case Command::settings:
        return "settings";
    case Command::quit:
        return "quit";
    case Command::paste:
        return "paste";
    case Command::newPrompt:
        return "new";
    }
    return {};
}

// Paste and new show the panel where the clipboard needs the keyboard.
bool mayShowWindow(InstanceRequest::Command command)
{
    return command != InstanceRequest::Command::quit;
}

// The fields separated by single spaces; an empty one where two meet.
std::vector<std::string_view> fields(std::string_view line)
{
    // "paste a b" gives three parts and "open " gives two, the second empty. An empty line gives
    // one empty part, so the result always has a front.
    std::vector<std::string_view> result;
    while (true) {
        const std::size_t space = line.find(' ');
        result.push_back(line.substr(0, space));
        if (space == std::string_view::npos)
            return result;
        line.remove_prefix(space + 1);
    }
}

} // namespace

bool InstanceRequest::takesKeyword(Command command)
{
    return command == Command::paste || command == Command::newPrompt;
}

std::optional<InstanceRequest> InstanceRequest::parse(std::string_view line)
{
    if (line.ends_with('\n'))
        line.remove_suffix(1);
    const std::vector<std::string_view> parts = fields(line);
    const auto command = commandNamed(parts.front());
    if (!command)
        return std::nullopt;
    InstanceRequest request{.command = *command, .activationToken = {}, .keyword = {}};
    // Index of the first part not yet read: 1 after the command, 2 once a keyword has been taken.
    std::size_t next = 1;
    if (takesKeyword(*command)) {
        if (parts.size() < 2 || parts[1].empty())
            return std::nullopt;
        auto keyword = unescapedField(parts[1]);
        // The limit applies to the unescaped bytes; the escaped form may be three times as long.
        if (!keyword || keyword->size() > maximumKeywordLength)
            return std::nullopt;
        request.keyword = std::move(*keyword);
        next = 2;
    }
    if (parts.size() == next)
        return request;
    // At most one part may be left. "open a b" has three parts where two are allowed, and the
    // empty part of "open " fails isToken.
    if (parts.size() > next + 1 || !mayShowWindow(*command) || !isToken(parts[next]))
        return std::nullopt;
    request.activationToken = std::string(parts[next]);
    return request;
}

std::string InstanceRequest::text() const
{
    std::string text(commandName(command));
    // The keyword must not be empty here: parse refuses "paste" followed by an empty field.
    if (takesKeyword(command))
        text += ' ' + escapedField(keyword);
    if (mayShowWindow(command) && isToken(activationToken))
        text += ' ' + activationToken;
    return text + '\n';
}

} // namespace wordlark
