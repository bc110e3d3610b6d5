/*
 * Gives a test its own user session: a temporary home, environment variables that point at it, and
 * ways to run the program there. The constructor writes a prompt and a settings file that turns
 * logging on, which the rest relies on, because start() judges progress by the log. It counts the
 * registration lines, launches the child, waits for one more such line and then for the socket.
 * The run methods instead wait for the program to end and return its output.
 */
#include "wordlark_session.h"

#include "event_loop.h"
#include "single_instance_service.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace wordlark::test {

namespace {

// The log line that tells the program is started with its default shortcut.
const std::string defaultShortcutRegistered = "register shortcut: Super + Alt + P";

// Gives null if either wait runs out. The child is owned by a local until then, so it is not
// handed out half started.
std::unique_ptr<ChildProcess> waitUntilStarted(const WordlarkSession& session,
                                               const std::vector<std::string>& argv)
{
    // The log may already hold lines from an earlier start in this session. With one there, the
    // wait is for two, so the count has to be taken before the launch.
    const int registered = session.logCount(defaultShortcutRegistered);
    auto process = std::make_unique<ChildProcess>(argv);
    if (!session.waitForLogCount(defaultShortcutRegistered, registered + 1))
        return nullptr;
    // The socket comes last, once start-up is complete; where it is depends
    // on the environment the test gave the program.
    const std::filesystem::path socket = SingleInstanceService::defaultSocketPath().toStdString();
    if (!spinUntil([&] { return std::filesystem::is_socket(socket); }))
        return nullptr;
    return process;
}

} // namespace

WordlarkSession::WordlarkSession()
{
    // Each setting is kept in m_environment, so the variables hold until the session is destroyed,
    // and programs started meanwhile inherit them.
    const auto set = [this](const std::string& name, const std::filesystem::path& value) {
        m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value.string()));
    };
    set("HOME", m_home.path());
    set("XDG_CONFIG_HOME", m_home.makeFolder(".config"));
    set("XDG_STATE_HOME", m_home.makeFolder(".local/state"));
    set("XDG_DATA_HOME", m_home.makeFolder(".local/share"));
    set("XDG_RUNTIME_DIR", m_home.makeFolder("run"));
    ::chmod(runtimeFolder().c_str(), 0700);
    // Both files have to exist before the program first starts; without the logging setting, the
    // line start() waits for would not be written.
    m_home.write("Documents/prompts/hello.md", "Hello from Wordlark");
    m_home.write(".config/Wordlark/Wordlark.conf", "[General]\nloggingEnabled=true\n");
}

WordlarkSession::~WordlarkSession() = default;

const std::string& WordlarkSession::program()
{
    static const std::string path = WORDLARK_PROGRAM;
    return path;
}

std::filesystem::path WordlarkSession::runtimeFolder() const
{
    return m_home.path() / "run";
}

std::filesystem::path WordlarkSession::socketPath() const
{
    return runtimeFolder() / "wordlark.socket";
}

std::filesystem::path WordlarkSession::preferencesFile() const
{
    return m_home.path() / ".config/Wordlark/Wordlark.conf";
}

std::filesystem::path WordlarkSession::logFile() const
{
    return m_home.path() / ".local/state/Wordlark/wordlark.log";
}

std::unique_ptr<ChildProcess> WordlarkSession::start(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = {program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return waitUntilStarted(*this, argv);
}

std::unique_ptr<ChildProcess> WordlarkSession::start(const std::vector<std::string>& arguments,
                                                     const std::filesystem::path& standardError)
{
    // exec keeps the process id: stopping the child stops wordlark.
    std::vector<std::string> argv = {
        "sh",     "-c", "file=$1; shift; exec \"$@\" 2>\"$file\"", "sh", standardError.string(),
        program()};
    // In the script, $1 is the error file and shift drops it, so "$@" is the program followed by
    // these arguments, each still a separate word.
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return waitUntilStarted(*this, argv);
}

CommandResult WordlarkSession::run(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv = {program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

// Redirections apply from left to right: standard error first takes over the pipe, then standard
// output goes to /dev/null. The other order would discard both.
CommandResult WordlarkSession::runForErrors(const std::vector<std::string>& arguments) const
{
    // The shell swaps the streams: standard error goes to the pipe.
    std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" 2>&1 >/dev/null", "sh", program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

int WordlarkSession::logCount(const std::string& phrase) const
{
    std::istringstream lines(readFile(logFile()));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        // The timestamp ends at the first space and the rest must equal the phrase. "show
        // settings" is therefore not counted in a line that goes on after it.
        const auto space = line.find(' ');
        if (space != std::string::npos && line.compare(space + 1, std::string::npos, phrase) == 0)
            ++count;
    }
    return count;
}

bool WordlarkSession::waitForLogCount(const std::string& phrase, int count,
                                      std::chrono::milliseconds timeout) const
{
    // The count must match exactly. If the phrase is logged more often than expected, the wait
    // runs out and returns false.
    return spinUntil([&] { return logCount(phrase) == count; }, timeout);
}

bool wordlarkWindowShown(const std::string& title)
{
    std::istringstream windows(
        runCommand({"xdotool", "search", "--onlyvisible", "--class", "^Wordlark$"}).output);
    for (std::string window; std::getline(windows, window);) {
        // xdotool ends the title with a newline, hence the one added here. Comparing the whole
        // output keeps "Wordlark" from matching "Wordlark Settings".
        if (runCommand({"xdotool", "getwindowname", window}).output == title + "\n")
            return true;
    }
    return false;
}

} // namespace wordlark::test
