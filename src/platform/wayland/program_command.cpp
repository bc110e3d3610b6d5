/*
 * Finds how to name the running program in a key binding and joins arguments into a line a shell
 * can split again.
 */
#include "program_command.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <string_view>

namespace wordlark::wayland {

namespace {

// Any other character, a space or a non-ASCII byte for instance, puts the whole argument in
// quotes.
bool isPlain(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_-./:=@%+,").find(c) != std::string_view::npos;
}

} // namespace

std::string programCommand()
{
    const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wordlark"));
    // Both paths are canonical, so a symbolic link on the PATH still counts as this program.
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == running)
        return "wordlark";
    return running.isEmpty() ? std::string("wordlark") : running.toStdString();
}

std::string shellCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& argument : arguments) {
        if (!line.empty())
            line += ' ';
        // An empty argument is written as '' because it would otherwise vanish from the line.
        if (!argument.empty() && std::all_of(argument.begin(), argument.end(), isPlain)) {
            line += argument;
            continue;
        }
        // Inside single quotes everything is literal but the quote itself,
        // which closes, is escaped outside, and reopens.
        line += '\'';
        // For example, it's becomes 'it'\''s'.
        for (const char c : argument)
            line += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += '\'';
    }
    return line;
}

} // namespace wordlark::wayland
