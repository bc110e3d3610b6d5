/*
 * Runs a session bus and a headless KWin on a temporary runtime folder and answers questions about
 * them. Configuration files and environment variables are put in place first, then the bus, KWin
 * and a reporting script start in that order, each step waiting for the one before. What the
 * script prints lands in kwin.log, and the focus and window-closing queries poll that file. Layout
 * queries and switches go through dbus-send instead, which finds the bus from the environment set
 * here.
 */
#include "kwin_session.h"

#include "kwin_grant_entry_store.h"
#include "wait_until.h"

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace wordlark::test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* socketName = "wayland-kde";
// The "js: " that KWin puts before printed text, then the start of the line report() prints; the
// three have to change together.
constexpr const char* activeMark = "js: wordlark-active ";

// KWin prints a script's print() lines as "js: ..." on its standard error
// when scripting's debug output is on.
constexpr const char* reportingScript = R"(function report(client) {
    print("wordlark-active " + (client ? client.resourceClass : ""));
}
workspace.clientActivated.connect(report);
workspace.clientRemoved.connect(function (client) {
    print("wordlark-removed " + client.resourceClass);
});
report(workspace.activeClient);
)";

} // namespace

// If a step throws, the destructor does not run, but the members built so far are still destroyed
// in reverse order of declaration: KWin, the bus, the environment, and the folder they all use
// last.
KwinSession::KwinSession(const Options& options)
{
    if (::geteuid() == 0)
        throw std::runtime_error("KWin refuses to run as root: run this test program through "
                                 "ctest, whose wrapper runs it as an unprivileged user");
    const auto runtime = m_runtimeFolder.path();
    m_runtimeFolder.write("config/kxkbrc",
                          "[Layout]\nLayoutList=" + options.layouts + "\nUse=true\n");
    // No window decorations: the default theme's QML modules are not installed.
    m_runtimeFolder.write("config/kwinrc", "[org.kde.kdecoration2]\nNoPlugin=true\n");
    // One counter numbers the files of both loops, so two programs and one launcher entry become
    // 0, 1 and 2 and none overwrites another.
    int entry = 0;
    // canonical() resolves links, so "/proc/self/exe" becomes the real path of the test program;
    // it throws for a path that does not exist.
    for (const auto& program : options.fakeInputPrograms)
        m_runtimeFolder.write(
            "share/applications/wordlark-test-" + std::to_string(entry++) + ".desktop",
            wayland::KwinGrantEntryStore::entryText(std::filesystem::canonical(program)));
    for (const auto& text : options.launcherEntries)
        m_runtimeFolder.write(
            "share/applications/wordlark-test-" + std::to_string(entry++) + ".desktop", text);
    m_runtimeFolder.makeFolder("cache");
    m_busAddress = "unix:path=" + (runtime / "bus").string();
    // An absolute path, which Wayland clients accept in place of a name. It is also the file
    // startKwin() waits for, so it has to be the runtime folder joined with the name given to
    // --socket.
    m_waylandDisplay = (runtime / socketName).string();
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"XDG_RUNTIME_DIR", runtime.string()},
             {"XDG_CONFIG_HOME", (runtime / "config").string()},
             {"XDG_CACHE_HOME", (runtime / "cache").string()},
             {"XDG_DATA_HOME", (runtime / "data").string()},
             {"XDG_DATA_DIRS", (runtime / "share").string() + ":/usr/local/share:/usr/share"},
             {"XDG_SESSION_TYPE", "wayland"},
             {"XDG_CURRENT_DESKTOP", "KDE"},
             {"DBUS_SESSION_BUS_ADDRESS", m_busAddress},
             {"QT_QPA_PLATFORM", "wayland"},
             {"GDK_BACKEND", "wayland"},
             // GTK would start an accessibility bus on the session bus.
             {"NO_AT_BRIDGE", "1"},
             {"DISPLAY", std::nullopt},
             {"WAYLAND_SOCKET", std::nullopt},
             // Programs the bus starts (the desktop portal) inherit it.
             {"WAYLAND_DISPLAY", m_waylandDisplay}})
        m_environment.push_back(std::make_unique<ScopedEnvironment>(name, value));

    const auto start = Clock::now();
    // The environment has to be complete by now, since the bus and KWin inherit it. KWin needs the
    // bus for its D-Bus objects, and the script is loaded through them.
    startBus();
    startKwin();
    loadReportingScript();
    m_startupTime = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

KwinSession::~KwinSession()
{
    // KWin goes while its bus is still there, then the bus. The variables are put back last to
    // first, an order that the vector's own destruction would not guarantee.
    m_kwin.reset();
    m_bus.reset();
    while (!m_environment.empty())
        m_environment.pop_back();
}

void KwinSession::startBus()
{
    const auto socket = m_runtimeFolder.path() / "bus";
    // Both end with this process even when it is killed outright (a test
    // timeout); KWin's clients end with KWin.
    m_bus = std::make_unique<ChildProcess>(
        std::vector<std::string>{"setpriv", "--pdeathsig", "TERM", "--", "dbus-daemon", "--session",
                                 "--nofork", "--nopidfile", "--address=" + m_busAddress});
    // A bus that exits early ends the wait at once instead of using up the timeout; the second
    // look at the socket then tells a started bus from a dead one.
    if (!waitUntil([&] { return std::filesystem::exists(socket) || !m_bus->isRunning(); }) ||
        !std::filesystem::exists(socket))
        throw std::runtime_error("the session bus did not start");
}

void KwinSession::startKwin()
{
    // The installed binary carries a file capability (cap_sys_resource) that
    // a container without it refuses to execute; a plain copy runs.
    const auto kwin = m_runtimeFolder.path() / "kwin_wayland";
    std::filesystem::copy_file("/usr/bin/kwin_wayland", kwin);
    // The paths reach the shell as $1, $2 and $3, so they need no quoting inside the script text;
    // the "sh" before them fills $0. The redirection creates the kwin.log that log() reads.
    m_kwin = std::make_unique<ChildProcess>(std::vector<std::string>{
        "setpriv", "--pdeathsig", "TERM", "--", "sh", "-c",
        // KWin itself must not take WAYLAND_DISPLAY for a compositor to nest in.
        "unset WAYLAND_DISPLAY QT_QPA_PLATFORM; KWIN_COMPOSE=Q "
        "QT_LOGGING_RULES=kwin_scripting=true "
        "exec \"$1\" --virtual --width 1280 --height 800 --no-lockscreen --socket \"$2\" "
        ">\"$3\" 2>&1",
        "sh", kwin.string(), socketName, (m_runtimeFolder.path() / "kwin.log").string()});
    // The wait ends on the socket or on KWin's exit, so a crash is reported promptly, together
    // with what KWin wrote before it.
    if (!waitUntil(
            [&] { return std::filesystem::exists(m_waylandDisplay) || !m_kwin->isRunning(); },
            std::chrono::seconds(30)) ||
        !m_kwin->isRunning())
        throw std::runtime_error("KWin did not start:\n" + log());
}

void KwinSession::loadReportingScript()
{
    const auto script = m_runtimeFolder.write("active.js", reportingScript);
    // Scripting is among the last of KWin's D-Bus objects to appear.
    const auto loaded = [&] {
        // dbus-send exits with an error until the scripting object answers, which makes its exit
        // code the sign to stop retrying.
        return callKwin({"/Scripting", "org.kde.kwin.Scripting.loadScript",
                         "string:" + script.string(), "string:wordlark-active"})
                   .exitCode == 0;
    };
    if (!waitUntil(loaded, std::chrono::seconds(30)))
        throw std::runtime_error("KWin's scripting did not appear:\n" + log());
    // The result of this call is not looked at, because the mark in the log is the proof that the
    // script ran. The script ends by reporting the active window, so the mark is printed even when
    // there is no window.
    callKwin({"/Scripting", "org.kde.kwin.Scripting.start"});
    if (!waitUntil([&] { return log().find(activeMark) != std::string::npos; }))
        throw std::runtime_error("KWin did not run the script that reports the active window:\n" +
                                 log());
}

CommandResult KwinSession::callKwin(const std::vector<std::string>& arguments)
{
    // Quiet: the calls are retried while KWin is starting.
    std::vector<std::string> argv{"sh",
                                  "-c",
                                  "exec \"$@\" 2>/dev/null",
                                  "sh",
                                  "dbus-send",
                                  "--session",
                                  "--print-reply=literal",
                                  "--reply-timeout=2000",
                                  "--dest=org.kde.KWin"};
    // The caller gives the object path, the method and then typed arguments such as "string:...",
    // in the order dbus-send expects them after its options.
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
}

std::string KwinSession::log() const
{
    return readFile(m_runtimeFolder.path() / "kwin.log");
}

std::string KwinSession::focusedAppId()
{
    const std::string text = log();
    // Searching from the end finds the latest report; earlier ones stay in the log. A log without
    // a report gives the same empty answer as a report without a window.
    const std::size_t mark = text.rfind(activeMark);
    if (mark == std::string::npos)
        return {};
    const std::size_t start = mark + std::string_view(activeMark).size();
    // For "js: wordlark-active kate" this returns "kate". When no newline follows, the count is
    // larger than the rest of the text and substr() stops at its end.
    return text.substr(start, text.find('\n', start) - start);
}

bool KwinSession::waitForFocus(const std::string& appId, std::chrono::milliseconds timeout)
{
    return waitUntil([&] { return focusedAppId() == appId; }, timeout);
}

bool KwinSession::waitUntilClosed(const std::string& appId)
{
    // The closing newline makes the whole id match, so "app" is not taken for a removed "app2".
    const std::string line = "js: wordlark-removed " + appId + "\n";
    // The log is searched from its beginning, so a removal reported before this call counts too.
    return waitUntil([&] { return log().find(line) != std::string::npos; });
}

std::optional<std::uint32_t> KwinSession::activeLayout()
{
    const auto reply =
        runCommand({"dbus-send", "--session", "--print-reply=literal", "--reply-timeout=2000",
                    "--dest=org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts.getLayout"});
    // "   uint32 1"
    const std::size_t number = reply.output.find("uint32 ");
    if (reply.exitCode != 0 || number == std::string::npos)
        return std::nullopt;
    // Skips the seven characters of "uint32 ": in "   uint32 1" the word is found at 3, so the
    // number is read from 10.
    return static_cast<std::uint32_t>(std::stoul(reply.output.substr(number + 7)));
}

bool KwinSession::setLayout(std::uint32_t layout)
{
    const auto reply =
        runCommand({"dbus-send", "--session", "--print-reply=literal", "--reply-timeout=2000",
                    "--dest=org.kde.keyboard", "/Layouts", "org.kde.KeyboardLayouts.setLayout",
                    "uint32:" + std::to_string(layout)});
    // Both checks are needed: the exit code shows that an answer came, and "true" in it that the
    // switch was accepted.
    return reply.exitCode == 0 && reply.output.find("true") != std::string::npos;
}

bool KwinSession::setLayouts(const std::string& layouts, const std::string& variants)
{
    // The file is written before the signal goes out, because the signal is what makes KWin read
    // it.
    m_runtimeFolder.write("config/kxkbrc", "[Layout]\nLayoutList=" + layouts +
                                               "\nVariantList=" + variants + "\nUse=true\n");
    return runCommand({"dbus-send", "--session", "--type=signal", "/Layouts",
                       "org.kde.keyboard.reloadConfig"})
               .exitCode == 0;
}

void KwinSession::setFrozen(bool frozen)
{
    // The shell and setpriv exec KWin: the process is KWin itself.
    ::kill(m_kwin->pid(), frozen ? SIGSTOP : SIGCONT);
}

} // namespace wordlark::test
