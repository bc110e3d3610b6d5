/*
 * Helps tests check that launcher entries and shortcut commands start the right program with the
 * right arguments. A RecordingProgram is a small shell script that writes down how it was called;
 * a test has GLib launch it through an entry or a command, then collects the arguments with
 * waitForRun(). The launch and validation functions return text for a failure message, and empty
 * text means there was nothing to report.
 */
#include "launcher_readers.h"

#include "child_process.h"
#include "temporary_folder.h"
#include "wait_until.h"

#include <fstream>
#include <stdexcept>

namespace wordlark::test {

namespace {

// Inside single quotes the shell takes every character as it is except the quote itself, which has
// to be closed, escaped and reopened: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// GLib through its Python bindings (python3-gi); the system's Python has them.
std::string runGlibLauncher(const std::string& kind, const std::string& what,
                            const std::string& action)
{
    // GLib's own errors are caught and printed with exit code 0, so they come back as plain
    // output; a nonzero code means that Python itself failed, for example on a missing module.
    const auto result =
        runCommand({"/usr/bin/python3", "-c",
                    "import sys\n"
                    "from gi.repository import Gio, GLib\n"
                    "kind, what, action = sys.argv[1:4]\n"
                    "try:\n"
                    "    if kind == 'entry':\n"
                    "        app = Gio.DesktopAppInfo.new_from_filename(what)\n"
                    "    else:\n"
                    "        app = Gio.AppInfo.create_from_commandline(\n"
                    "            what.replace('%', '%%'), None, Gio.AppInfoCreateFlags.NONE)\n"
                    "    if app is None:\n"
                    "        print('GLib does not load the entry')\n"
                    "    elif action:\n"
                    "        app.launch_action(action, None)\n"
                    "    else:\n"
                    "        app.launch([], None)\n"
                    "except (GLib.Error, TypeError) as error:\n"
                    "    print(error)\n",
                    kind, what, action});
    if (result.exitCode != 0)
        return "python3 failed: " + result.output;
    return result.output;
}

} // namespace

const std::vector<std::string>& awkwardFolderNames()
{
    // Each name holds something that a shell, a desktop entry or GLib's field codes may treat
    // specially, such as the %f in "field%fcode". The tab, newline and backslash are single real
    // characters once C++ has read the escapes.
    static const std::vector<std::string> names = {
        "with space",    "double\"quote", "single'quote",       "field%fcode",
        "percent%%sign", "dollar$HOME",   "back`tick`",         "tab\there",
        "back\\slash",   "line\nfeed",    "other ><~|&;*?#()=", "wörd lärk",
    };
    return names;
}

RecordingProgram::RecordingProgram(std::filesystem::path program, std::filesystem::path record)
    : m_program(std::move(program)), m_record(std::move(record))
{
    std::filesystem::create_directories(m_program.parent_path());
    // Written whole under another name, then renamed: a reader never sees a part.
    const std::string partial = shellQuoted(m_record.string() + ".partial");
    // printf repeats its format for each argument, so the program's path and every argument end in
    // a NUL. No argument can contain one, which keeps spaces, newlines and empty arguments intact.
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable.
    std::ofstream(m_program, std::ios::binary | std::ios::trunc)
        << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" >" << partial << " && mv " << partial << ' '
        << shellQuoted(m_record.string()) << '\n';
    if (!std::filesystem::is_regular_file(m_program))
        throw std::runtime_error("cannot write " + m_program.string());
    std::filesystem::permissions(m_program, std::filesystem::perms(0755));
}

std::optional<std::vector<std::string>>
RecordingProgram::waitForRun(std::chrono::milliseconds timeout) const
{
    if (!waitUntil([&] { return std::filesystem::exists(m_record); }, timeout))
        return std::nullopt;
    const std::string text = readFile(m_record);
    // Removing the record makes the next call wait for a new run instead of reading this one
    // again.
    std::filesystem::remove(m_record);
    std::vector<std::string> arguments;
    // A record of "/p", NUL, "a", NUL is cut at 2 and 4 into "/p" and "a", and the last start, 5,
    // ends the loop.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\0', start);
        arguments.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return arguments;
}

std::optional<RecordingProgram> glibLookupStandIn(const RecordingProgram& program)
{
    const std::string path = program.path().string();
    // Without a percent sign the doubled path would be the program's own, so there is nothing to
    // add.
    if (path.find('%') == std::string::npos)
        return std::nullopt;
    std::string doubled;
    for (const char c : path)
        doubled += c == '%' ? std::string("%%") : std::string(1, c);
    // "field%fcode" gives a second script under "field%%fcode". Both write the same record, so
    // waitForRun() notices either, and the first argument tells which one ran.
    return RecordingProgram(doubled, program.record());
}

std::string desktopFileRemarks(const std::filesystem::path& entry)
{
    const auto result =
        runCommand({"sh", "-c", "desktop-file-validate \"$1\" 2>&1", "sh", entry.string()});
    // Keeps a silent failure from looking like an entry without remarks.
    if (result.exitCode != 0 && result.output.empty())
        return "desktop-file-validate failed without a word";
    return result.output;
}

std::string launchDesktopEntry(const std::filesystem::path& entry, const std::string& action)
{
    return runGlibLauncher("entry", entry.string(), action);
}

std::string launchGnomeShortcutCommand(const std::string& command)
{
    // The Python side doubles each percent sign in the command, so GLib takes "%f" as text and not
    // as a field code.
    return runGlibLauncher("command", command, {});
}

} // namespace wordlark::test
