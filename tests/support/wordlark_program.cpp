/*
 * Runs the wordlark program in a home folder of its own and watches it from outside. The
 * constructor points the environment at that folder and writes the settings, which switch logging
 * on, because start-up and many later checks are read from the log. Starting launches the child
 * and waits for its log and command socket; further calls of the program then act as clients of
 * that instance. Panel checks go through a separate X connection and look the window up afresh
 * each time, so no window id is kept between polls. Waits use spinUntil, so that the test's own
 * event loop keeps running.
 */
#include "wordlark_program.h"

#include "event_loop.h"
#include "single_instance_service.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wordlark::test {

namespace {

// Serves both as the class and as the title by which the panel is recognised.
constexpr const char* programName = "Wordlark";

// Returns an empty string when the property is missing, has another type or the request fails. The
// limit of 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string stringProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                           xcb_atom_t type)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr);
    std::string value;
    if (reply != nullptr)
        value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return value;
}

// The 0 lets the server create an atom that does not exist yet; XCB_ATOM_NONE therefore means that
// the request failed.
xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window)
{
    // A window that closes between being listed and being asked gives a null reply, which counts
    // as having no children.
    xcb_query_tree_reply_t* reply =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    std::vector<xcb_window_t> result;
    if (reply != nullptr) {
        const xcb_window_t* first = xcb_query_tree_children(reply);
        result.assign(first, first + xcb_query_tree_children_length(reply));
    }
    std::free(reply);
    return result;
}

// WM_CLASS holds "instance\0class\0".
bool isWordlarkPanel(xcb_connection_t* connection, xcb_window_t window)
{
    const std::string wmClass =
        stringProperty(connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const auto separator = wmClass.find('\0');
    if (separator == std::string::npos)
        return false;
    // In "wordlark\0Wordlark\0" the separators are at 8 and 17, so 17 - 8 - 1 = 8 characters are
    // taken. If the last separator is missing, the length comes out huge and substr stops at the
    // end of the string.
    const std::string className =
        wmClass.substr(separator + 1, wmClass.find('\0', separator + 1) - separator - 1);
    if (className != programName)
        return false;
    // The class alone is not enough, since the program's other windows can share it; the title
    // must match as well.
    std::string title = stringProperty(connection, window, atom(connection, "_NET_WM_NAME"),
                                       atom(connection, "UTF8_STRING"));
    // Falls back to the older property for a window without a UTF-8 title.
    if (title.empty())
        title = stringProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return title == programName;
}

// Searches depth first and returns the first match. A depth of 0 still checks the direct children,
// so the caller's 2 covers three levels below the root. XCB_WINDOW_NONE is zero, which lets the
// recursive result serve as the condition.
xcb_window_t findPanel(xcb_connection_t* connection, xcb_window_t parent, int depth)
{
    for (const xcb_window_t child : children(connection, parent)) {
        if (isWordlarkPanel(connection, child))
            return child;
        // Window managers put each client into a frame of their own.
        if (depth > 0)
            if (const xcb_window_t found = findPanel(connection, child, depth - 1))
                return found;
    }
    return XCB_WINDOW_NONE;
}

// Whether a program accepts connections on the socket: a socket file that a
// killed instance left behind refuses them. The instance drops the silent
// client at once.
bool listens(const std::filesystem::path& socket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    // Refuses a path that would leave no room for the closing zero byte. That byte comes from the
    // zeroed address, as the copy below adds none.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::copy(path.begin(), path.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return connected;
}

// How many log lines begin with the text.
std::size_t countStarting(const std::vector<std::string>& lines, std::string_view start)
{
    return static_cast<std::size_t>(std::count_if(
        lines.begin(), lines.end(), [start](const auto& line) { return line.starts_with(start); }));
}

// Registration outcomes in the log, granted or refused.
constexpr std::string_view registered = "register shortcut";
// Start-up that ends with this line counts as complete although no socket will ever accept a
// connection.
constexpr std::string_view withoutSocket = "command socket unavailable: ";

} // namespace

WordlarkProgram::WordlarkProgram()
{
    const auto set = [this](const std::string& name, const std::filesystem::path& value) {
        m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value.string()));
    };
    set("HOME", m_home.path());
    set("XDG_CONFIG_HOME", m_home.makeFolder(".config"));
    set("XDG_STATE_HOME", m_home.makeFolder(".local/state"));
    set("XDG_DATA_HOME", m_home.makeFolder(".local/share"));
    // The instance socket lives here; it must be private to its user.
    set("XDG_RUNTIME_DIR", m_home.makeFolder("run"));
    ::chmod(runtimeFolder().c_str(), 0700);
    // Must exist before the program starts, as the settings written next name it as the prompt
    // folder.
    m_home.makeFolder("Documents/prompts");
    writeSettings();
}

// The body runs before the members are destroyed, so the temporary home and the log in it are
// still there to read.
WordlarkProgram::~WordlarkProgram()
{
    // What a failed test needs to tell why.
    if (testing::Test::HasFailure())
        std::fprintf(stderr, "wordlark's log:\n%s\n", readFile(logFile()).c_str());
}

const std::string& WordlarkProgram::path()
{
    // A benchmark may drive another build of the program, an earlier one to
    // compare with.
    static const std::string program = [] {
        // An empty variable counts as unset. The choice is made on the first call and holds for
        // the whole test program, so changing the variable later has no effect.
        const char* chosen = std::getenv("WORDLARK_PROGRAM");
        return std::string(chosen != nullptr && *chosen != '\0' ? chosen : WORDLARK_PROGRAM);
    }();
    return program;
}

std::filesystem::path WordlarkProgram::promptFolder() const
{
    return m_home.path() / "Documents/prompts";
}

std::filesystem::path WordlarkProgram::settingsFile() const
{
    return m_home.path() / ".config/Wordlark/Wordlark.conf";
}

std::filesystem::path WordlarkProgram::logFile() const
{
    return m_home.path() / ".local/state/Wordlark/wordlark.log";
}

std::filesystem::path WordlarkProgram::runtimeFolder() const
{
    return m_home.path() / "run";
}

std::filesystem::path WordlarkProgram::socketPath() const
{
    // Where it is depends on the environment the test gives the program.
    return SingleInstanceService::defaultSocketPath().toStdString();
}

std::filesystem::path WordlarkProgram::writePrompt(const std::string& fileName,
                                                   std::string_view text) const
{
    return m_home.write(std::filesystem::path("Documents/prompts") / fileName, text);
}

// Replaces the whole file, so lines from an earlier call are lost unless they are passed again.
// Extra lines land in the General section until one of them opens another section.
void WordlarkProgram::writeSettings(const std::vector<std::string>& extraLines) const
{
    std::string text =
        "[General]\nloggingEnabled=true\npromptFolderPath=" + promptFolder().string() + "\n";
    for (const auto& line : extraLines)
        text += line + "\n";
    m_home.write(".config/Wordlark/Wordlark.conf", text);
}

bool WordlarkProgram::start(const std::vector<std::string>& arguments,
                            const std::filesystem::path& standardError, Until until)
{
    // The log outlives a single run, so only lines added from here on may count. If an earlier run
    // left one registration, this start needs a second before it is taken as registered.
    const auto linesBefore = logLines();
    const std::size_t registrationsBefore = countStarting(linesBefore, registered);
    const std::size_t warningsBefore = countStarting(linesBefore, withoutSocket);
    std::vector<std::string> argv{path()};
    // exec keeps the process id: stopping the child stops wordlark.
    if (!standardError.empty())
        argv = {
            "sh",  "-c", "file=$1; shift; exec \"$@\" 2>\"$file\"", "sh", standardError.string(),
            path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_process = std::make_unique<ChildProcess>(argv);
    // The socket comes last, once start-up is complete, hot key included;
    // or the log says there is none.
    const auto started = [&] {
        const auto lines = logLines();
        // Until::listening drops the wait for a registration line, but the socket, or the warning
        // that there is none, is needed either way.
        return (until == Until::listening ||
                countStarting(lines, registered) > registrationsBefore) &&
               (listens(socketPath()) || countStarting(lines, withoutSocket) > warningsBefore);
    };
    // The wait also ends when the process dies, which spares a failed start the full 30 seconds.
    // That is why the condition is asked once more below.
    spinUntil([&] { return started() || !m_process->isRunning(); }, std::chrono::seconds(30));
    if (started())
        return true;
    // Why, for the failed test; the log follows when this object goes.
    const auto status = m_process->waitForExit(std::chrono::milliseconds(0));
    std::fprintf(stderr, "wordlark did not start (%s)\n",
                 !status ? "still running"
                 : WIFEXITED(*status)
                     ? ("exit code " + std::to_string(WEXITSTATUS(*status))).c_str()
                 : WIFSIGNALED(*status) ? ("signal " + std::to_string(WTERMSIG(*status))).c_str()
                                        : "ended");
    return false;
}

// Gives -1 when nothing was started or the program has already been stopped; otherwise the child's
// status as its stop() returns it.
int WordlarkProgram::stop()
{
    if (m_process == nullptr)
        return -1;
    const int status = m_process->stop();
    m_process.reset();
    return status;
}

CommandResult WordlarkProgram::run(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> argv{path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // The running instance may wait for this process while it serves.
    return runServing(argv);
}

// The order of the redirections matters: standard error first takes over the pipe, then standard
// output alone is thrown away. The other way round, both would be discarded.
CommandResult WordlarkProgram::runForErrors(const std::vector<std::string>& arguments) const
{
    // The shell swaps the streams: standard error goes to the pipe.
    std::vector<std::string> argv = {"sh", "-c", "exec \"$@\" 2>&1 >/dev/null", "sh", path()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runServing(argv);
}

// Drops everything up to the first space, so "12:00 register shortcut" is returned as "register
// shortcut"; a line without a space stays whole. The file is read anew on each call.
std::vector<std::string> WordlarkProgram::logLines() const
{
    std::istringstream in(readFile(logFile()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return lines;
}

// The whole line must match after its first word is dropped; a matching beginning is not enough.
std::size_t WordlarkProgram::logCount(std::string_view line) const
{
    const auto lines = logLines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The count covers the whole log, earlier runs included. To wait for one more occurrence, take
// logCount() beforehand and pass that number plus one.
bool WordlarkProgram::waitForLogLine(std::string_view line, std::size_t count) const
{
    return spinUntil([&] { return logCount(line) >= count; });
}

// Connects on first use, so tests that never look at the panel need no X server. The object keeps
// ownership of the connection.
xcb_connection_t* WordlarkProgram::connection()
{
    if (!m_connection) {
        m_connection.reset(xcb_connect(nullptr, nullptr));
        // xcb_connect does not return null on failure; the error has to be asked for.
        if (xcb_connection_has_error(m_connection.get()) != 0)
            throw std::runtime_error("no X server to watch wordlark's windows on");
    }
    return m_connection.get();
}

xcb_window_t WordlarkProgram::panelWindow()
{
    xcb_connection_t* x = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    return findPanel(x, root, 2);
}

bool WordlarkProgram::panelViewable()
{
    const xcb_window_t panel = panelWindow();
    if (panel == XCB_WINDOW_NONE)
        return false;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), panel), nullptr);
    // Viewable means that the window and all its ancestors are mapped, so a panel inside an
    // unmapped frame does not count as shown.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

bool WordlarkProgram::panelFocused()
{
    const xcb_window_t panel = panelWindow();
    xcb_get_input_focus_reply_t* focus =
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr);
    // The focus must be on the panel window itself; its frame or a child window does not count.
    // The check for no panel matters because an X server without a focus also reports zero.
    const bool focused = focus != nullptr && panel != XCB_WINDOW_NONE && focus->focus == panel;
    std::free(focus);
    return focused;
}

bool WordlarkProgram::waitForPanelShown()
{
    return spinUntil([&] { return panelViewable() && panelFocused(); });
}

// A panel that was never created counts as hidden, so this returns at once when called before the
// panel has come up.
bool WordlarkProgram::waitForPanelHidden()
{
    return spinUntil([&] { return !panelViewable(); });
}

bool wordlarkWindowShown(const std::string& title)
{
    std::istringstream windows(
        runCommand({"xdotool", "search", "--onlyvisible", "--class", "^Wordlark$"}).output);
    for (std::string window; std::getline(windows, window);) {
        // xdotool ends the name with a line feed, hence the one added to the title; the rest must
        // match exactly.
        if (runCommand({"xdotool", "getwindowname", window}).output == title + "\n")
            return true;
    }
    return false;
}

} // namespace wordlark::test
