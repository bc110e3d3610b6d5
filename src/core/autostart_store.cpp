/*
 * Turns starting at login on and off by writing or deleting one file, and answers whether it is on
 * by parsing that file afresh. setEnabled() asks isEnabled() first and changes the disk only when
 * the answer differs from what is wanted. Nothing is remembered between calls, so the text
 * entryText() writes must stay one that describesEnabledEntry() accepts.
 */
#include "autostart_store.h"

#include "desktop_entry_exec.h"
#include "user_directories.h"
#include "user_files.h"

#include <cerrno>
#include <fstream>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace wordlark {

namespace {

// The entry runs the program found on PATH at login, by name.
std::string entryText()
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Wordlark\n"
           "Comment=Paste a prompt from your prompt folder with a hot key\n"
           "Exec=" +
           DesktopEntryExec::argument("wordlark").value() +
           "\n"
           "Icon=wordlark\n"
           "Terminal=false\n"
           "StartupNotify=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::string_view trimmed(std::string_view text)
{
    // The carriage return counts as a blank, so files with CRLF line ends parse the same: "true\r"
    // becomes "true".
    constexpr std::string_view blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    // Blank-only text stops here: substr() with npos as its start would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Reads the [Desktop Entry] group, which must come first, as the desktop
// entry rules ask; false when the text is not a desktop entry or switches
// itself off.
bool describesEnabledEntry(std::istream& in)
{
    bool inEntryGroup = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            if (inEntryGroup)
                return true; // the group ended without switching the entry off
            if (text != "[Desktop Entry]")
                return false;
            inEntryGroup = true;
            continue;
        }
        // A key ahead of the first group header makes the whole file count as off.
        if (!inEntryGroup)
            return false;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Both sides are trimmed, so "Hidden = true" switches the entry off just as "Hidden=true"
        // does; "True" would not, as the comparison is exact.
        const std::string_view key = trimmed(text.substr(0, equals));
        const std::string_view value = trimmed(text.substr(equals + 1));
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    // At the end of the text: true for a lone entry group, false for nothing but blanks and
    // comments.
    return inEntryGroup;
}

std::string describe(std::string_view what, const std::filesystem::path& path,
                     std::error_code error)
{
    std::string reason(what);
    reason += ' ';
    reason += path.string();
    reason += ": ";
    reason += error.message();
    return reason;
}

} // namespace

std::filesystem::path AutostartStore::entryFile()
{
    return UserDirectories::configHome() / "autostart" / "wordlark.desktop";
}

bool AutostartStore::isEnabled() const
{
    const auto file = entryFile();
    std::error_code error;
    // A FIFO or device by that name must not block the reader.
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    std::ifstream in(file);
    return in && describesEnabledEntry(in);
}

AutostartStore::Result AutostartStore::setEnabled(bool enabled) const
{
    if (isEnabled() == enabled)
        return Result::success();
    const auto file = entryFile();
    if (!enabled) {
        // An entry that vanished since the check above is already the wanted outcome, hence ENOENT
        // passes.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT)
            return Result::failure(
                describe("Cannot remove", file, {errno, std::generic_category()}));
        return Result::success();
    }
    // The folder comes first, as the entry is written inside it.
    if (const auto error = UserFiles::createFolder(file.parent_path()))
        return Result::failure(describe("Cannot create the folder", file.parent_path(), error));
    if (const auto error = UserFiles::replaceFile(file, entryText()))
        return Result::failure(describe("Cannot write", file, error));
    return Result::success();
}

} // namespace wordlark
