#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wordlark::test {

// Folder names holding the characters that the readers of launcher lines
// (desktop entries, GLib's command lines, KWin) treat specially.
const std::vector<std::string>& awkwardFolderNames();

// A program that records how it was started: a shell script at the path
// given, which on each run writes the path it was run by and its arguments
// to the record file. Programs sharing one record file tell which of them ran.
class RecordingProgram {
public:
    // Writes the program, creating the folders above it.
    RecordingProgram(std::filesystem::path program, std::filesystem::path record);

    const std::filesystem::path& path() const { return m_program; }
    const std::filesystem::path& record() const { return m_record; }

    // The arguments of the next run (the path first), once one has been
    // recorded, and the record removed; none when nothing ran in time.
    std::optional<std::vector<std::string>>
    waitForRun(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    std::filesystem::path m_program;
    std::filesystem::path m_record;
};

// GLib loads a desktop entry only when it finds the program that Exec names,
// and looks for it before it expands the field codes, with every % still
// doubled. For a program with a % in its path this writes a stand-in at that
// spelling, recording to the same file, so that GLib loads the entry at all;
// launching it must still start the program itself. None for other paths.
std::optional<RecordingProgram> glibLookupStandIn(const RecordingProgram& program);

// desktop-file-validate's remarks on the entry, empty when it has none.
std::string desktopFileRemarks(const std::filesystem::path& entry);

// Starts the program of a desktop entry file, or of one of its actions, as
// GLib's launchers do (GDesktopAppInfo). Empty when GLib started it, else
// what GLib said.
std::string launchDesktopEntry(const std::filesystem::path& entry, const std::string& action = {});

// Starts the command of a GNOME custom shortcut as gnome-settings-daemon does
// since 3.30: every % doubled, then GLib's g_app_info_create_from_commandline
// (which expands field codes, then splits as g_shell_parse_argv), launched.
// Empty when GLib started it, else what GLib said.
std::string launchGnomeShortcutCommand(const std::string& command);

} // namespace wordlark::test
