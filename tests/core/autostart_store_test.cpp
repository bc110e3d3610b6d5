/*
 * Exercises the store that turns starting at login on and off through a desktop entry in the
 * autostart folder. The fixture points HOME and XDG_CONFIG_HOME into a temporary folder; the tests
 * then call setEnabled() or place entries by hand, and compare isEnabled() with the file on disk.
 * The failure cases need a user whom permissions stop, so under root the change runs in a forked
 * child that gives up its rights and reports through a pipe, while setup and checks stay in the
 * parent.
 */
#include "autostart_store.h"
#include "launcher_readers.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <algorithm>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using Result = AutostartStore::Result;
using test::readFile;
using test::ScopedEnvironment;
using test::TemporaryFolder;

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

mode_t permissions(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Runs the change as a user whom permissions stop. Root writes anywhere, so
// as root it runs in a child process that has become "nobody" and sends the
// result back through a pipe.
Result asOrdinaryUser(const std::function<Result()>& change)
{
    if (::geteuid() != 0)
        return change();
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    int fds[2];
    if (::pipe(fds) != 0)
        return Result::failure("test: pipe failed");
    // The child works on a copy of this process's memory, so what reaches the parent is the change
    // on disk and the bytes sent through the pipe.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // The user must go last: once setuid() has given up root, the process may no longer change
        // its groups. _exit() ends the child without running the test program's exit handlers or
        // flushing its copied output buffers.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        const Result result = change();
        // One digit for success, then the reason: a failure may travel as "0Cannot remove ...".
        // The message therefore always has a first character, and the parent can take an empty one
        // as a child that did not report.
        const std::string message = (result.succeeded ? "1" : "0") + result.reason;
        const bool sent =
            ::write(fds[1], message.data(), message.size()) == static_cast<ssize_t>(message.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    // The loop stops at end of file, which arrives because the parent has closed its own write end
    // above. Reading before waitpid() also lets a child finish writing more than the pipe can
    // hold.
    for (ssize_t count; (count = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(count));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit codes 3 and 4, death by signal and an empty message all become a reason starting with
    // "test:", which matches none of the reasons the tests expect.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty())
        return Result::failure("test: the child as nobody failed, status " +
                               std::to_string(status));
    return {message.front() == '1', message.substr(1)};
}

class AutostartStoreTest : public ::testing::Test {
protected:
    AutostartStoreTest()
    {
        // Others may pass through, for the cases run as "nobody".
        fs::permissions(m_folder.path(), fs::perms::others_exec | fs::perms::group_exec,
                        fs::perm_options::add);
    }

    fs::path configHome() const { return m_folder.path() / "config"; }
    fs::path autostartFolder() const { return configHome() / "autostart"; }
    fs::path entry() const { return autostartFolder() / "wordlark.desktop"; }

    // Must come first: the two variables below are computed from its path.
    TemporaryFolder m_folder;
    ScopedEnvironment m_home{"HOME", (m_folder.path() / "home").string()};
    ScopedEnvironment m_configHome{"XDG_CONFIG_HOME", configHome().string()};
    AutostartStore m_store;
};

TEST_F(AutostartStoreTest, EntryFileFollowsTheConfigHomeElseDotConfig)
{
    EXPECT_EQ(AutostartStore::entryFile(), entry());
    // A relative XDG_CONFIG_HOME counts as unset, as the XDG base directory rules ask, so both
    // values lead to .config under HOME.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("relative/config")}) {
        ScopedEnvironment configHome("XDG_CONFIG_HOME", value);
        EXPECT_EQ(AutostartStore::entryFile(),
                  m_folder.path() / "home/.config/autostart/wordlark.desktop");
    }
}

TEST_F(AutostartStoreTest, TurnsOnWithAValidEntryAndOffByRemovingIt)
{
    // There is no config home yet, so the 0700 checked further down belongs to a folder that the
    // store made.
    ASSERT_FALSE(fs::exists(configHome()));
    EXPECT_FALSE(m_store.isEnabled());

    const Result on = m_store.setEnabled(true);
    ASSERT_TRUE(on.succeeded) << on.reason;
    EXPECT_TRUE(on.reason.empty());
    EXPECT_TRUE(m_store.isEnabled());
    // A base directory made for the entry is private; nothing else is left behind.
    EXPECT_EQ(permissions(configHome()), 0700u);
    EXPECT_EQ(names(autostartFolder()), std::vector<std::string>{"wordlark.desktop"});

    const std::string text = readFile(entry());
    // The surrounding line feeds make this match a whole line; "Exec=wordlark --open" would not
    // pass.
    EXPECT_NE(text.find("\nExec=wordlark\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
    EXPECT_EQ(test::desktopFileRemarks(entry()), "");

    // On again keeps the entry; off removes it, and off again is no error.
    EXPECT_TRUE(m_store.setEnabled(true).succeeded);
    EXPECT_EQ(readFile(entry()), text);
    for (int round = 0; round < 2; ++round) {
        const Result off = m_store.setEnabled(false);
        EXPECT_TRUE(off.succeeded) << off.reason;
        EXPECT_FALSE(m_store.isEnabled());
        EXPECT_FALSE(fs::exists(entry()));
    }
    EXPECT_TRUE(fs::is_directory(autostartFolder()));
}

// The entry names the program, not a path: at login the desktop finds it on
// PATH, in whatever folder that is.
TEST_F(AutostartStoreTest, TheEntryRunsTheProgramOnPath)
{
    ASSERT_TRUE(m_store.setEnabled(true).succeeded);
    // The folder name is full of characters that a shell or an Exec line treats specially. None of
    // them needs quoting, because the entry holds the bare program name and PATH supplies the
    // folder.
    const test::RecordingProgram program(
        m_folder.path() / "my \"bin\" $HOME `x` 100%f" / "wordlark", m_folder.path() / "record");
    ScopedEnvironment path("PATH", program.path().parent_path().string() + ":/usr/bin:/bin");
    ASSERT_EQ(test::launchDesktopEntry(entry()), "");
    EXPECT_EQ(program.waitForRun(), std::vector<std::string>{program.path().string()});
}

struct HandMadeEntry {
    const char* name;
    const char* text;
    bool enabled;
};

TEST_F(AutostartStoreTest, RecognisesEntriesMadeByHand)
{
    const std::string launcher =
        readFile(fs::path(WORDLARK_SOURCE_DIR) / "data/wordlark.desktop.in");
    ASSERT_FALSE(launcher.empty());
    // The first row borrows launcher's buffer through c_str(), so launcher must outlive this table
    // unchanged. The rows pin down the reading rules: [Desktop Entry] must be the first group,
    // keys in other groups do not count, spaces around the equals sign are ignored, and either
    // Hidden=true or the GNOME key set to false means off.
    const std::vector<HandMadeEntry> cases = {
        {"copy of the launcher entry", launcher.c_str(), true},
        {"comments first", "# mine\n\n[Desktop Entry]\nExec=wordlark\n", true},
        {"Hidden=false", "[Desktop Entry]\nExec=wordlark\nHidden=false\n", true},
        {"Hidden=true", "[Desktop Entry]\nExec=wordlark\nHidden=true\n", false},
        {"Hidden = true", "[Desktop Entry]\nHidden = true\nExec=wordlark\n", false},
        {"GNOME switched off", "[Desktop Entry]\nExec=wordlark\nX-GNOME-Autostart-enabled=false\n",
         false},
        {"Hidden=true in another group",
         "[Desktop Entry]\nExec=wordlark\n[Desktop Action x]\nHidden=true\n", true},
        {"empty file", "", false},
        {"not a desktop entry", "wordlark\n", false},
        {"another group first", "[Desktop Action x]\nExec=x\n[Desktop Entry]\nExec=wordlark\n",
         false},
        {"a key before any group", "Exec=wordlark\n[Desktop Entry]\n", false},
    };
    for (const auto& handMade : cases) {
        SCOPED_TRACE(handMade.name);
        m_folder.write("config/autostart/wordlark.desktop", handMade.text);
        EXPECT_EQ(m_store.isEnabled(), handMade.enabled);
    }

    // The loop's last row left a regular file here, and create_symlink() fails when the name is
    // taken.
    fs::remove(entry());
    const auto elsewhere = m_folder.write("launcher.desktop", launcher);
    fs::create_symlink(elsewhere, entry());
    EXPECT_TRUE(m_store.isEnabled()) << "a link to an entry";
    fs::remove(elsewhere);
    EXPECT_FALSE(m_store.isEnabled()) << "a dangling link";
    fs::remove(entry());
    fs::create_directory(entry());
    EXPECT_FALSE(m_store.isEnabled()) << "a folder by that name";
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. Since the
    // entry is a link to it, checking the type of the entry itself would not be enough to avoid
    // the wait.
    ASSERT_EQ(::mkfifo((m_folder.path() / "fifo").c_str(), 0600), 0);
    fs::remove(entry());
    fs::create_symlink(m_folder.path() / "fifo", entry());
    EXPECT_FALSE(m_store.isEnabled()) << "a FIFO by that name (without blocking)";
}

TEST_F(AutostartStoreTest, ChangesOnlyWhatIsNeeded)
{
    // An entry that is on stays as the user wrote it.
    const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=wordlark --open\n";
    m_folder.write("config/autostart/wordlark.desktop", own);
    // The --open argument is not part of what the store writes, so a rewrite would show in the
    // comparison below.
    EXPECT_TRUE(m_store.setEnabled(true).succeeded);
    EXPECT_EQ(readFile(entry()), own);

    // One that is switched off is replaced by a working one when turned on...
    m_folder.write("config/autostart/wordlark.desktop", "[Desktop Entry]\nHidden=true\n");
    EXPECT_TRUE(m_store.setEnabled(true).succeeded);
    EXPECT_TRUE(m_store.isEnabled());
    EXPECT_NE(readFile(entry()).find("Exec=wordlark\n"), std::string::npos);

    // ...and left alone when turned off: it may be hiding a system-wide entry.
    m_folder.write("config/autostart/wordlark.desktop", "[Desktop Entry]\nHidden=true\n");
    EXPECT_TRUE(m_store.setEnabled(false).succeeded);
    EXPECT_EQ(readFile(entry()), "[Desktop Entry]\nHidden=true\n");
}

TEST_F(AutostartStoreTest, ReportsWhatCannotBeChanged)
{
    // prepare sets up the obstacle after the config home has been removed. reasonStart holds the
    // entire expected reason, since it is compared for equality, path and system error text
    // included.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool enable;
        std::string reasonStart;
    };
    const std::vector<Case> cases = {
        {"read-only autostart folder",
         [&] {
             fs::create_directories(autostartFolder());
             fs::permissions(autostartFolder(), fs::perms(0555));
         },
         true, "Cannot write " + entry().string() + ": Permission denied"},
        {"read-only config home",
         [&] {
             fs::create_directories(configHome());
             fs::permissions(configHome(), fs::perms(0555));
         },
         true, "Cannot create the folder " + autostartFolder().string() + ": Permission denied"},
        {"config home is a file", [&] { m_folder.write("config", "x"); }, true,
         "Cannot create the folder " + autostartFolder().string() + ": Not a directory"},
        {"entry in a read-only folder",
         [&] {
             m_folder.write("config/autostart/wordlark.desktop",
                            "[Desktop Entry]\nExec=wordlark\n");
             // Removing a file takes write permission on its folder, not on the file. The entry
             // stays readable, so it still counts as on.
             fs::permissions(autostartFolder(), fs::perms(0555));
         },
         false, "Cannot remove " + entry().string() + ": Permission denied"},
    };
    for (const auto& unchangeable : cases) {
        SCOPED_TRACE(unchangeable.name);
        fs::remove_all(configHome());
        unchangeable.prepare();
        const bool before = m_store.isEnabled();
        const Result result =
            asOrdinaryUser([&] { return m_store.setEnabled(unchangeable.enable); });
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.reason, unchangeable.reasonStart);
        EXPECT_EQ(m_store.isEnabled(), before);
        if (fs::is_directory(autostartFolder())) {
            // An entry that was on must be the sole file left; otherwise the folder must be empty.
            // A forgotten temporary file would raise the count.
            EXPECT_EQ(names(autostartFolder()).size(), before ? 1u : 0u) << "left behind";
        }
        // Write permission comes back so that the next remove_all() and the final cleanup can
        // delete the tree. Errors are ignored because in two of the rows the autostart folder was
        // never made.
        std::error_code ignored;
        fs::permissions(autostartFolder(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::permissions(configHome(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

} // namespace
} // namespace wordlark
