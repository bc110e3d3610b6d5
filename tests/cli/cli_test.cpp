#include "desktop_tools.h"
#include "event_loop.h"
#include "scoped_environment.h"
#include "temporary_folder.h"
#include "wordlark_program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace wordlark::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
namespace fs = std::filesystem;

constexpr uid_t otherUser = 65534;

sockaddr_un socketAddress(const fs::path& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

// A client of the instance's socket as any local program could be: it
// writes raw bytes.
class RawClient {
public:
    explicit RawClient(const fs::path& socketPath)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_un address = socketAddress(socketPath);
        m_connected =
            ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    bool send(std::string_view bytes)
    {
        return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // Whether the instance closes the connection within the time.
    bool hungUp(std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        pollfd entry{m_fd, POLLIN, 0};
        char byte = 0;
        return ::poll(&entry, 1, static_cast<int>(timeout.count())) == 1 &&
               ::recv(m_fd, &byte, 1, 0) <= 0;
    }

private:
    int m_fd;
    bool m_connected = false;
};

// Sends bytes from a child process running as another user and waits for
// the instance to hang up; the child's exit code: 0 when it was heard and
// dropped, 2 when it could not connect at all.
int sendAsOtherUser(const fs::path& socketPath, const std::string& bytes)
{
    const sockaddr_un address = socketAddress(socketPath);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls from here on: the parent has threads.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(otherUser, otherUser, otherUser) != 0 ||
            ::setresuid(otherUser, otherUser, otherUser) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(2);
        // The instance may hang up before the bytes go out: dropped all the same.
        if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0)
            ::_exit(errno == EPIPE || errno == ECONNRESET ? 0 : 4);
        pollfd entry{fd, POLLIN, 0};
        char byte = 0;
        const bool hungUp = ::poll(&entry, 1, 10000) == 1 && ::recv(fd, &byte, 1, 0) <= 0;
        ::_exit(hungUp ? 0 : 5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> asOtherUser(std::vector<std::string> argv)
{
    argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    return argv;
}

bool exitedWith(const std::optional<int>& status, int code)
{
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class CommandLineTest : public testing::Test {
protected:
    // Shows that nothing reached the instance before this point: a command
    // sent now is handled after whatever came earlier.
    void expectPanelNeverShown()
    {
        const int shown = m_session.logCount("show settings");
        EXPECT_EQ(m_session.run({"--settings"}).exitCode, 0);
        EXPECT_TRUE(m_session.waitForLogLine("show settings", shown + 1));
        EXPECT_EQ(m_session.logCount("show command panel"), 0);
    }

    WordlarkProgram m_session;
};

TEST_F(CommandLineTest, VersionAndHelpNeedNeitherDisplayNorInstance)
{
    const ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    const CommandResult version = m_session.run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.output, MatchesRegex("Wordlark [0-9A-Za-z.]+\n"));

    const CommandResult help = m_session.run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.output, HasSubstr("Usage: wordlark"));
    for (const char* option : {"--open", "--settings", "--quit", "--version"})
        EXPECT_THAT(help.output, HasSubstr(option));

    EXPECT_FALSE(fs::exists(m_session.socketPath()));
    EXPECT_FALSE(fs::exists(m_session.logFile()));
}

TEST_F(CommandLineTest, UnknownOptionIsRefusedAndStartsNothing)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--bogus"}, {"--open", "--bogus"}}) {
        const CommandResult result = m_session.runForErrors(arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_THAT(result.output, MatchesRegex("wordlark: [^\n]*'--bogus'[^\n]*--help[^\n]*\n"));
    }
    EXPECT_FALSE(fs::exists(m_session.socketPath()));
    EXPECT_FALSE(fs::exists(m_session.logFile()));
}

// A script or session manager must not believe a Wordlark quit that was
// never reached.
TEST_F(CommandLineTest, QuitWithNoneRunningSaysSoAndFails)
{
    const ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    const CommandResult result = m_session.runForErrors({"--quit"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.output, "wordlark: no running Wordlark to quit\n");
    EXPECT_FALSE(fs::exists(m_session.socketPath()));
    EXPECT_FALSE(fs::exists(m_session.logFile()));
}

TEST_F(CommandLineTest, EachOptionReachesTheRunningInstance)
{
    m_session.writeSettings({"switchToRomanInputSource=false"});
    const std::string preferences = readFile(m_session.settingsFile());
    ASSERT_TRUE(m_session.start());
    // No tray host runs under this X server.
    EXPECT_TRUE(m_session.waitForLogLine("tray unavailable", 1));

    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark"); }));

    EXPECT_EQ(m_session.run({"--settings"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show settings", 1));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark Settings"); }));

    // Commands need no display of their own.
    {
        const ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
        EXPECT_EQ(m_session.run({"--quit"}).exitCode, 0);
    }
    EXPECT_TRUE(exitedWith(m_session.process().waitForExit(std::chrono::seconds(10)), 0));
    EXPECT_EQ(readFile(m_session.settingsFile()), preferences);
    EXPECT_FALSE(fs::exists(m_session.socketPath()));
    EXPECT_EQ(m_session.logCount("tray unavailable"), 1);
    EXPECT_EQ(m_session.logCount("app launched"), 1);
}

TEST_F(CommandLineTest, OptionWithNoneRunningStartsTheProgramFirst)
{
    ASSERT_TRUE(m_session.start({"--settings"}));
    EXPECT_TRUE(m_session.waitForLogLine("show settings", 1));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark Settings"); }));
    EXPECT_EQ(m_session.logCount("show command panel"), 0);
}

TEST_F(CommandLineTest, SecondStartOpensThePanelOfTheFirst)
{
    ASSERT_TRUE(m_session.start());

    EXPECT_EQ(m_session.run({}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark"); }));
    EXPECT_EQ(m_session.logCount("app launched"), 1);

    EXPECT_TRUE(m_session.process().isRunning());
}

TEST_F(CommandLineTest, SocketLeftByAKilledInstanceDoesNotBlockTheNextStart)
{
    ASSERT_TRUE(m_session.start());
    ::kill(m_session.process().pid(), SIGKILL);
    ASSERT_TRUE(m_session.process().waitForExit(std::chrono::seconds(10)));
    ASSERT_TRUE(fs::exists(m_session.socketPath()));
    ASSERT_FALSE(RawClient(m_session.socketPath()).connected());

    ASSERT_TRUE(m_session.start());
    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
    EXPECT_EQ(m_session.logCount("app launched"), 2);
}

TEST_F(CommandLineTest, GarbageOnTheSocketIsDropped)
{
    ASSERT_TRUE(m_session.start());

    // Each of these is answered by hanging up, without effect.
    const std::string garbage[] = {
        "hello\n",
        "OPEN\n",
        "open \n",
        "open\r\n",
        "quit please\n",
        "open two tokens\n",
        "open caf\xc3\xa9\n",
        std::string("quit\0\n", 6),
        "open" + std::string(100, ' ') + "\n",
        // Longer than any command and no line end yet.
        std::string(4096, 'x'),
    };
    for (const std::string& bytes : garbage) {
        SCOPED_TRACE(testing::PrintToString(bytes.substr(0, 20)));
        RawClient client(m_session.socketPath());
        ASSERT_TRUE(client.connected());
        EXPECT_TRUE(client.send(bytes));
        EXPECT_TRUE(client.hungUp());
    }

    // A client that says nothing does not hold the instance up, and is
    // dropped in the end.
    RawClient silent(m_session.socketPath());
    ASSERT_TRUE(silent.connected());
    expectPanelNeverShown();
    EXPECT_TRUE(silent.hungUp());
    EXPECT_TRUE(m_session.process().isRunning());

    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
}

TEST_F(CommandLineTest, AnotherUserCannotDriveTheInstance)
{
    ASSERT_TRUE(m_session.start());
    // The runtime folder is private: the other user's wordlark does not even
    // reach the socket. (Without a display of its own it then ends, rather
    // than run as an instance of its own.)
    EXPECT_NE(runCommand(asOtherUser({"env", "-u", "DISPLAY", WordlarkProgram::path(), "--open"}))
                  .exitCode,
              0);
    EXPECT_EQ(sendAsOtherUser(m_session.socketPath(), "open\n"), 2);
    expectPanelNeverShown();
    EXPECT_TRUE(m_session.process().isRunning());
}

TEST_F(CommandLineTest, AnotherUserIsRefusedEvenWhereTheSocketIsReachable)
{
    // A folder and socket everyone may use: only the peer check is left.
    TemporaryFolder open;
    ::chmod(open.path().c_str(), 0711);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", open.path().string());
    const fs::path socketPath = open.path() / "wordlark.socket";
    ASSERT_TRUE(m_session.start());
    ASSERT_EQ(::chmod(socketPath.c_str(), 0777), 0);

    EXPECT_EQ(sendAsOtherUser(socketPath, "open\n"), 0);
    EXPECT_EQ(sendAsOtherUser(socketPath, "quit\n"), 0);
    // The other user's wordlark will not talk to a socket of this user.
    EXPECT_NE(runCommand(asOtherUser({"env", "-u", "DISPLAY", WordlarkProgram::path(), "--open"}))
                  .exitCode,
              0);
    runCommand(asOtherUser({WordlarkProgram::path(), "--quit"}));
    expectPanelNeverShown();
    EXPECT_TRUE(m_session.process().isRunning());
}

// Without the lock nothing tells whether a Wordlark runs: a start that cannot
// take it says why and ends, so that repeated starts never pile up resident
// copies.
TEST_F(CommandLineTest, FallbackFolderIsMadePrivateAndAStartThatCannotTakeTheLockEnds)
{
    TemporaryFolder temporary;
    const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());
    const fs::path folder = temporary.path() / ("wordlark-" + std::to_string(::geteuid()));

    struct Unsafe {
        const char* name;
        std::function<void()> make;
        std::string reason;
    };
    const std::string notPrivate =
        folder.string() + " is not a folder of this user's alone, which the command socket needs";
    const Unsafe unsafe[] = {
        {"open to others",
         [&] {
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0755);
         },
         notPrivate},
        {"owned by another user",
         [&] {
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0700);
             ::chown(folder.c_str(), otherUser, otherUser);
         },
         notPrivate},
        {"a link to a private folder",
         [&] { fs::create_directory_symlink(temporary.makeFolder("elsewhere"), folder); },
         notPrivate},
        {"a link planted where the lock goes",
         [&] {
             fs::create_directory(folder);
             ::chmod(folder.c_str(), 0700);
             fs::create_symlink(temporary.path() / "target", folder / "wordlark.socket.lock");
         },
         "cannot open the lock " + (folder / "wordlark.socket.lock").string() +
             ": Too many levels of symbolic links"},
    };
    for (const auto& [name, make, reason] : unsafe) {
        SCOPED_TRACE(name);
        make();
        for (int start = 0; start < 3; ++start) {
            const CommandResult result = m_session.runForErrors({"--open"});
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.output, "wordlark: cannot start: " + reason + "\n");
        }
        EXPECT_EQ(m_session.logCount("app launched"), 0u) << "no resident copy";
        fs::remove_all(folder);
    }
    ASSERT_TRUE(m_session.start());
    struct stat status {};
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
}

// A runtime folder too deep for a socket's path: the lock is this
// instance's, so it runs without the socket and says so; later starts find
// the lock held and end instead of becoming resident copies.
TEST_F(CommandLineTest, WithTheLockButNoSocketItRunsAloneAndSaysSo)
{
    TemporaryFolder temporary;
    fs::path deep = temporary.path();
    while (deep.string().size() < 120)
        deep /= "a-folder-deep-enough-for-no-socket";
    fs::create_directories(deep);
    ::chmod(deep.c_str(), 0700);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", deep.string());
    const fs::path errors = temporary.path() / "errors.txt";

    ASSERT_TRUE(m_session.start({}, errors));
    EXPECT_EQ(readFile(errors), "wordlark: " + (deep / "wordlark.socket").string() +
                                    " is longer than a socket's path may be; running without the "
                                    "command socket, so the command-line options cannot reach "
                                    "this Wordlark\n");
    EXPECT_EQ(
        m_session.logCount("command socket unavailable: " + (deep / "wordlark.socket").string()),
        1u);
    for (int start = 0; start < 3; ++start) {
        const CommandResult result = m_session.runForErrors({"--open"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.output, "wordlark: another Wordlark runs but does not answer\n");
    }
    EXPECT_EQ(m_session.logCount("app launched"), 1u);
    const std::size_t shown = m_session.logCount("show command panel");
    runTool({"xdotool", "key", "super+alt+p"});
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", shown + 1));
}

// More clients at once than the program may hold descriptors (the usual
// desktop limit of 1024): the socket goes on listening, and once they are
// gone a command reaches the program again.
TEST_F(CommandLineTest, TheSocketOutlivesAFloodOfConnections)
{
    rlimit limits{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    const rlimit desktop{.rlim_cur = std::min<rlim_t>(1024, limits.rlim_max),
                         .rlim_max = limits.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
    const bool started = m_session.start();
    // This process holds the flood's descriptors itself.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limits), 0);
    ASSERT_TRUE(started);
    if (limits.rlim_max < 1400)
        GTEST_SKIP() << "this process may not open enough descriptors for the flood";
    rlimit raised = limits;
    raised.rlim_cur = raised.rlim_max;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &raised), 0);

    // All at once: a connection the instance's queue has no room for is
    // refused at once instead of waiting.
    const sockaddr_un address = socketAddress(m_session.socketPath());
    std::vector<int> flood;
    for (int client = 0; client < 1100; ++client) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        flood.push_back(fd);
    }
    spinFor(std::chrono::milliseconds(500));
    for (const int fd : flood)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &limits);

    EXPECT_TRUE(fs::exists(m_session.socketPath()));
    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel", 1));
}

TEST_F(CommandLineTest, WithoutRuntimeFolderQtWarnsOfNothing)
{
    // As in a session started through su or ssh, which set no XDG_RUNTIME_DIR.
    TemporaryFolder temporary;
    const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", std::nullopt);
    const ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());
    // Qt's own debug lines show that other messages still get through.
    const ScopedEnvironment libraryMessages("QT_LOGGING_RULES", "qt.core.library.debug=true");
    const fs::path errors = temporary.path() / "errors.txt";
    ASSERT_TRUE(m_session.start({}, errors));
    EXPECT_EQ(m_session.run({"--settings"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show settings", 1));
    EXPECT_EQ(m_session.run({"--quit"}).exitCode, 0);
    EXPECT_TRUE(exitedWith(m_session.process().waitForExit(std::chrono::seconds(10)), 0));

    const std::string written = readFile(errors);
    EXPECT_THAT(written, Not(HasSubstr("XDG_RUNTIME_DIR")));
    EXPECT_THAT(written, Not(HasSubstr("QStandardPaths")));
    EXPECT_THAT(written, HasSubstr("loaded library"));
}

// Until Wordlark speaks Wayland, a Wayland session gets it through XWayland:
// said once, and everything else works as on X11.
TEST_F(CommandLineTest, InAWaylandSessionItSaysOnceThatItRunsThroughXwayland)
{
    TemporaryFolder temporary;
    const ScopedEnvironment wayland("WAYLAND_DISPLAY", "wayland-test");
    const fs::path errors = temporary.path() / "errors.txt";
    ASSERT_TRUE(m_session.start({}, errors));
    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel"));
    EXPECT_TRUE(spinUntil([] { return wordlarkWindowShown("Wordlark"); }));
    EXPECT_EQ(m_session.run({"--quit"}).exitCode, 0);
    EXPECT_TRUE(exitedWith(m_session.process().waitForExit(std::chrono::seconds(10)), 0));

    EXPECT_EQ(readFile(errors), "wordlark: Wayland session: running through XWayland; the hot key "
                                "and the paste reach X11 windows only\n");
    EXPECT_EQ(m_session.logCount("wayland session: running through xwayland, hot key and paste "
                                 "reach x11 windows only"),
              1u);
}

// A hot key press still waiting in the queue when the quit comes: the
// program ends cleanly all the same, whichever of the two it handles first.
TEST_F(CommandLineTest, QuitWithAHotKeyPressStillQueuedEndsCleanly)
{
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(m_session.start());
        // Stopped, the program takes in nothing: the press and the quit wait
        // side by side until it goes on.
        const pid_t pid = m_session.process().pid();
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        runTool({"xdotool", "key", "super+alt+p"});
        RawClient client(m_session.socketPath());
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.send("quit\n"));
        ASSERT_EQ(::kill(pid, SIGCONT), 0);
        EXPECT_TRUE(exitedWith(m_session.process().waitForExit(std::chrono::seconds(10)), 0));
    }
}

TEST_F(CommandLineTest, AShortcutHeldByAnotherProgramIsReportedAndTheOptionsStillWork)
{
    // Another client holds Super + Alt + P (evdev key code 33, Mod4 + Mod1).
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> other(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other.get())).data->root;
    std::free(xcb_request_check(
        other.get(), xcb_grab_key_checked(other.get(), 1, root, XCB_MOD_MASK_4 | XCB_MOD_MASK_1, 33,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));

    ASSERT_TRUE(m_session.start());
    EXPECT_EQ(
        m_session.logCount("register shortcut failed: Super + Alt + P (held by another program)"),
        1u);
    EXPECT_EQ(m_session.logCount("register shortcut: Super + Alt + P"), 0u);
    EXPECT_EQ(m_session.run({"--open"}).exitCode, 0);
    EXPECT_TRUE(m_session.waitForLogLine("show command panel"));
}

} // namespace
} // namespace wordlark::test
