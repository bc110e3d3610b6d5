/*
 * Runs the program as a child process inside a temporary folder tree and judges it by what it
 * leaves there and on the X server. The constructor lays out the folders and a settings file,
 * `command` points the child's environment at them, and `start` launches it and blocks until the
 * log and a socket show it is ready. Log queries read the file afresh, and panel queries search
 * the window tree afresh, so no result is cached between calls. The wait functions repeat these
 * queries through `spinUntil`. Settings meant for start-up have to be written before `start`.
 */
#include "wordlark_process.h"

#include "event_loop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace wordlark::test {

namespace {

constexpr const char* programName = "Wordlark";

// Returns the raw bytes, embedded NULs included, which WM_CLASS parsing depends on. The 1024
// counts 32-bit units, so at most 4096 bytes are read. A missing property, another type or a
// failed request gives an empty string.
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

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// The ids are copied out because the child array lies inside the reply, which is freed here. A
// window destroyed in the meantime simply has no children.
std::vector<xcb_window_t> children(xcb_connection_t* connection, xcb_window_t window)
{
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
    // For "wordlark\0Wordlark\0" the separator is at 8 and the next NUL at 17, so 17 - 8 - 1 = 8
    // characters are taken. Without a second NUL the length is huge and `substr` stops at the end
    // of the text.
    const std::string className =
        wmClass.substr(separator + 1, wmClass.find('\0', separator + 1) - separator - 1);
    if (className != programName)
        return false;
    std::string title = stringProperty(connection, window, atom(connection, "_NET_WM_NAME"),
                                       atom(connection, "UTF8_STRING"));
    if (title.empty())
        title = stringProperty(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    return title == programName;
}

// Depth-first search that tests a window before descending into it. `depth` is the number of
// further levels below these children: 2 reaches children, grandchildren and great-grandchildren.
// The nested `if` relies on XCB_WINDOW_NONE being zero.
xcb_window_t findPanel(xcb_connection_t* connection, xcb_window_t parent, int depth)
{
    for (const xcb_window_t child : children(connection, parent)) {
        if (isWordlarkPanel(connection, child))
            return child;
        // openbox puts each client into a frame of its own.
        if (depth > 0)
            if (const xcb_window_t found = findPanel(connection, child, depth - 1))
                return found;
    }
    return XCB_WINDOW_NONE;
}

std::string folderArgument(const char* name, const std::filesystem::path& folder)
{
    return std::string(name) + "=" + folder.string();
}

} // namespace

// `m_folder` is declared first in the class, so it exists before `m_promptFolder` is made from it,
// and it is destroyed last, after the child process object.
WordlarkProcess::WordlarkProcess()
    : m_promptFolder(m_folder.makeFolder("prompts")),
      m_connection(xcb_connect(nullptr, nullptr), &xcb_disconnect)
{
    // `xcb_connect` reports failure through an error state, not a null pointer. The member already
    // owns the connection, so throwing still disconnects it.
    if (xcb_connection_has_error(m_connection.get()) != 0)
        throw std::runtime_error("no X server for the end-to-end test");
    m_folder.makeFolder("home");
    m_folder.makeFolder("config");
    m_folder.makeFolder("state");
    // The single-instance socket lives here; it must be private to its user.
    const auto runtime = m_folder.makeFolder("runtime");
    ::chmod(runtime.c_str(), 0700);
    writeSettings();
}

WordlarkProcess::~WordlarkProcess() = default;

std::filesystem::path WordlarkProcess::settingsFile() const
{
    return m_folder.path() / "config" / "Wordlark" / "Wordlark.conf";
}

std::filesystem::path WordlarkProcess::logFile() const
{
    return m_folder.path() / "state" / "Wordlark" / "wordlark.log";
}

std::filesystem::path WordlarkProcess::writePrompt(const std::string& fileName,
                                                   std::string_view text) const
{
    return m_folder.write(std::filesystem::path("prompts") / fileName, text);
}

void WordlarkProcess::writeSettings(const std::vector<std::string>& extraLines) const
{
    std::string text =
        "[General]\nloggingEnabled=true\npromptFolderPath=" + m_promptFolder.string() + "\n";
    for (const auto& line : extraLines)
        text += line + "\n";
    // `write` is given the path inside the temporary folder, here config/Wordlark/Wordlark.conf.
    m_folder.write(std::filesystem::relative(settingsFile(), m_folder.path()), text);
}

std::vector<std::string> WordlarkProcess::command(const std::vector<std::string>& arguments) const
{
    // `env` sets these variables and then becomes the program, keeping its process id, so signals
    // and the wait status belong to the program itself. The folder names must match those made in
    // the constructor.
    std::vector<std::string> argv{"env",
                                  folderArgument("HOME", m_folder.path() / "home"),
                                  folderArgument("XDG_CONFIG_HOME", m_folder.path() / "config"),
                                  folderArgument("XDG_STATE_HOME", m_folder.path() / "state"),
                                  folderArgument("XDG_RUNTIME_DIR", m_folder.path() / "runtime"),
                                  WORDLARK_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

void WordlarkProcess::start()
{
    const auto registrations = [&] {
        const auto lines = logLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.starts_with("register shortcut: ");
        });
    };
    // Counted before the launch because an earlier run may have left such lines: with one already
    // there, the wait needs a second.
    const auto before = registrations();
    m_process = std::make_unique<ChildProcess>(command({}));
    // The line is written before the grab is made; the instance socket comes
    // after start-up is complete, grab included.
    const auto socket = m_folder.path() / "runtime" / "wordlark.socket";
    const auto hasRegistered = [&] {
        return registrations() > before && std::filesystem::is_socket(socket);
    };
    // The child's exit also ends the wait, so a crash at start-up does not cost the full 30
    // seconds. `hasRegistered` is then asked again to tell success from that exit.
    if (!spinUntil([&] { return hasRegistered() || !m_process->isRunning(); },
                   std::chrono::seconds(30)) ||
        !hasRegistered())
        throw std::runtime_error("wordlark did not register its hot key");
}

bool WordlarkProcess::isRunning()
{
    return m_process != nullptr && m_process->isRunning();
}

int WordlarkProcess::stop()
{
    // -1 means there was no process to stop, as before `start` or on a second `stop`.
    if (m_process == nullptr)
        return -1;
    const int status = m_process->stop();
    m_process.reset();
    return status;
}

CommandResult WordlarkProcess::runAgain(const std::vector<std::string>& arguments) const
{
    return runServing(command(arguments));
}

std::vector<std::string> WordlarkProcess::logLines() const
{
    std::istringstream in(readFile(logFile()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Cuts through the first space, so "T register shortcut: x" becomes "register shortcut:
        // x". A line without a space is kept whole.
        const auto space = line.find(' ');
        lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return lines;
}

std::size_t WordlarkProcess::countLogLines(std::string_view line) const
{
    const auto lines = logLines();
    // Compares whole messages, so a line that merely contains the text is not counted.
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

bool WordlarkProcess::waitForLogLine(std::string_view line, std::size_t count) const
{
    return spinUntil([&] { return countLogLines(line) >= count; });
}

xcb_window_t WordlarkProcess::panelWindow() const
{
    xcb_connection_t* connection = m_connection.get();
    // Only the first screen's root window is searched.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return findPanel(connection, root, 2);
}

bool WordlarkProcess::panelViewable() const
{
    const xcb_window_t panel = panelWindow();
    if (panel == XCB_WINDOW_NONE)
        return false;
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        m_connection.get(), xcb_get_window_attributes(m_connection.get(), panel), nullptr);
    // Viewable means that the window and its ancestors are mapped, so a panel inside an unmapped
    // frame counts as hidden. So does one that vanished after the lookup.
    const bool viewable = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attributes);
    return viewable;
}

bool WordlarkProcess::panelFocused() const
{
    const xcb_window_t panel = panelWindow();
    xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(
        m_connection.get(), xcb_get_input_focus(m_connection.get()), nullptr);
    // The focus may be None, which equals XCB_WINDOW_NONE; without the middle test a missing panel
    // would then count as focused.
    const bool focused = focus != nullptr && panel != XCB_WINDOW_NONE && focus->focus == panel;
    std::free(focus);
    return focused;
}

bool WordlarkProcess::waitForPanelShown() const
{
    return spinUntil([&] { return panelViewable() && panelFocused(); });
}

bool WordlarkProcess::waitForPanelHidden() const
{
    // Also true at once when no panel exists yet, so it proves a hide only after the panel has
    // been seen.
    return spinUntil([&] { return !panelViewable(); });
}

} // namespace wordlark::test
