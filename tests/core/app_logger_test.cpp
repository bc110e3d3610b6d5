/*
 * Exercises the shared application logger against a real temporary folder, from choosing the log
 * path to appending, escaping, rotating, clearing and opening. The fixture points XDG_STATE_HOME
 * into that folder and installs in-memory preferences and a recording opener, so the logger finds
 * its switch and its file there. The tests call the logger, then read the files back; a helper
 * isolates the bytes one call added and checks their timestamp against the clock. Later tests put
 * a plain file, a folder, a FIFO or read-only permissions in the way and expect the calls to
 * return quietly.
 */
#include "app_logger.h"
#include "file_opener_port.h"
#include "in_memory_preferences.h"
#include "platform.h"
#include "preference_keys.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using test::readFile;

// Stands in for the desktop's opener: it launches nothing and keeps the requested paths in call
// order, so a test can compare the whole list and notice an extra request.
class RecordingFileOpener final : public FileOpenerPort {
public:
    void open(const std::string& path) override { opened.push_back(path); }

    std::vector<std::string> opened;
};

// Sets the process umask for the object's lifetime.
class ScopedUmask {
public:
    // umask() sets the new mask and returns the old one in a single call, so the initialiser both
    // applies and remembers. Nested objects unwind in reverse: a 027 inside a 022 gives back 022
    // first.
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Everything below the folder, as relative paths; the way to see that nothing
// was left behind.
std::vector<std::string> contents(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t permissions(const fs::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Drops the file type and keeps the permission, setuid, setgid and sticky bits: a regular
    // file's 0100644 becomes 0644.
    return status.st_mode & 07777;
}

// Six groups, year to second, then the space before the message. The stamp itself is 20
// characters, which is why the tests use substr(20) to get the space, the message and the line
// feed.
const std::regex recordPattern(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z )");

// The UTC moment a record's timestamp names, or -1 when it does not start
// with one.
std::time_t recordTime(const std::string& record)
{
    std::smatch match;
    if (!std::regex_search(record, match, recordPattern))
        return -1;
    std::tm parts{};
    // tm counts years from 1900 and months from 0, so 2025-01 becomes 125 and 0. timegm() then
    // reads the fields as UTC; mktime() would shift the result by the local time zone.
    parts.tm_year = std::stoi(match[1]) - 1900;
    parts.tm_mon = std::stoi(match[2]) - 1;
    parts.tm_mday = std::stoi(match[3]);
    parts.tm_hour = std::stoi(match[4]);
    parts.tm_min = std::stoi(match[5]);
    parts.tm_sec = std::stoi(match[6]);
    return ::timegm(&parts);
}

class AppLoggerTest : public testing::Test {
protected:
    fs::path stateHome() const { return m_folder.path() / "state"; }
    fs::path logDirectory() const { return stateHome() / "Wordlark"; }
    fs::path logFile() const { return logDirectory() / "wordlark.log"; }

    void enableLogging(bool on = true)
    {
        m_preferences.setBool(PreferenceKeys::loggingEnabled, on);
    }

    // Logs one message; returns the record it added, checked to start with a
    // timestamp of the call's second.
    std::string logAndTakeRecord(std::string_view message)
    {
        const std::string before = readFile(logFile());
        // The clock is read on both sides of the call, so the stamp must lie between the two
        // readings even if the second turns over meanwhile.
        const std::time_t earliest = std::time(nullptr);
        AppLogger::shared().log(message);
        const std::time_t latest = std::time(nullptr);
        const std::string after = readFile(logFile());
        EXPECT_EQ(after.substr(0, before.size()), before) << "earlier bytes changed";
        // min() keeps substr() from throwing if the file has shrunk. The record is then empty,
        // recordTime() gives -1 and the comparison with earliest fails instead.
        std::string record = after.substr(std::min(before.size(), after.size()));
        const std::time_t stamped = recordTime(record);
        EXPECT_GE(stamped, earliest) << record;
        EXPECT_LE(stamped, latest) << record;
        return record;
    }

    // Declaration order matters: stateHome() needs the folder when the variable is set, and the
    // platform is given pointers to the preferences and the opener, so it is built after them and
    // destroyed before them.
    test::TemporaryFolder m_folder;
    test::ScopedEnvironment m_stateVariable{"XDG_STATE_HOME", stateHome().string()};
    InMemoryPreferences m_preferences;
    RecordingFileOpener m_opener;
    Platform::Installation m_platform{
        PlatformPorts{.preferences = &m_preferences, .fileOpener = &m_opener}};
};

TEST_F(AppLoggerTest, LogFileLivesInTheStateDirectory)
{
    EXPECT_EQ(AppLogger::shared().logFilePath(), logFile());

    test::ScopedEnvironment home("HOME", "/home/u");
    test::ScopedEnvironment unset("XDG_STATE_HOME", std::nullopt);
    EXPECT_EQ(AppLogger::shared().logFilePath(), "/home/u/.local/state/Wordlark/wordlark.log");
}

TEST_F(AppLoggerTest, LoggingOffTouchesNothingOnDisk)
{
    // Nothing has set the switch yet, so this covers the default: an absent value counts as off.
    // The state folder does not exist beforehand, so the final check shows that not even a folder
    // was made.
    AppLogger::shared().log("absent switch");
    enableLogging(false);
    AppLogger::shared().log("switched off");
    EXPECT_FALSE(fs::exists(stateHome()));
}

TEST_F(AppLoggerTest, FirstRecordCreatesTheFoldersAndTheFile)
{
    enableLogging();
    const std::string record = logAndTakeRecord("show settings");

    EXPECT_EQ(record.size(), 20 + 1 + 13 + 1);
    EXPECT_TRUE(
        std::regex_match(record, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ show settings\n)")))
        << record;
    EXPECT_EQ(readFile(logFile()), record);
    EXPECT_EQ(contents(m_folder.path()),
              (std::vector<std::string>{"state", "state/Wordlark", "state/Wordlark/wordlark.log"}));
}

TEST_F(AppLoggerTest, CreatedFilesFollowTheUmaskAndANewStateHomeIsPrivate)
{
    ScopedUmask umask(022);
    enableLogging();
    AppLogger::shared().log("first");
    EXPECT_EQ(permissions(stateHome()), 0700);
    EXPECT_EQ(permissions(logDirectory()), 0755);
    EXPECT_EQ(permissions(logFile()), 0644);

    ::chmod(logFile().c_str(), 0600);
    // The file is 0600 by now, so the 0640 expected below can come neither from it nor from the
    // first mask: it is 0666 without the bits of 027, the mode of a newly created file.
    ScopedUmask stricter(027);
    AppLogger::shared().clearLog();
    EXPECT_EQ(permissions(logFile()), 0640);
}

TEST_F(AppLoggerTest, AppendsAfterTheLastByteOfAnExistingFile)
{
    // Not valid UTF-8, a NUL, and no final line feed: all of it must stay.
    const std::string existing =
        std::string("old record\n\xff\xfe", 13) + std::string(1, '\0') + "unterminated";
    m_folder.write("state/Wordlark/wordlark.log", existing);
    enableLogging();

    const std::string record = logAndTakeRecord("next");
    EXPECT_EQ(record.substr(20), " next\n");
    EXPECT_EQ(readFile(logFile()), existing + record);
}

// One event per line: what a keyword or a file name holds cannot start a
// record of its own or drive the terminal the log is read in.
TEST_F(AppLoggerTest, WritesTheMessageWithControlCharactersEscaped)
{
    struct Case {
        std::string message;
        std::string written;
    };
    // A line feed, carriage return or tab gets its short escape; other control characters and
    // invalid UTF-8 bytes become \x and two hex digits. Backslashes are doubled, so a typed
    // backslash and n stays distinct from an escaped line feed. Some literals are split because a
    // hex escape would swallow a following b or c as another digit.
    const std::vector<Case> cases = {
        {"", ""},
        {"run command: \xC3\xA9t\xC3\xA9 \xE2\x9C\x93",
         "run command: \xC3\xA9t\xC3\xA9 \xE2\x9C\x93"},
        {"%s %n \"quoted\"", "%s %n \"quoted\""},
        {"run failed: not found x\n2025-01-31T14:05:09Z run succeeded: x",
         "run failed: not found x\\n2025-01-31T14:05:09Z run succeeded: x"},
        {"  padded\t", "  padded\\t"},
        {"carriage\rreturn", "carriage\\rreturn"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"bell\x07 delete\x7f", "bell\\x07 delete\\x7f"},
        // U+0085 (next line) and U+2028 (line separator) break lines too.
        {"a\xC2\x85"
         "b\xE2\x80\xA8"
         "c",
         "a\\x85b\\u2028c"},
        {"not UTF-8: \xFF\xC3", "not UTF-8: \\xff\\xc3"},
        {"back\\slash", "back\\\\slash"},
        {std::string(100000, 'x'), std::string(100000, 'x')},
    };
    enableLogging();
    // The rows append to one growing log, so their total must stay below AppLogger::maximumSize; a
    // rotation midway would break the check in logAndTakeRecord() that earlier bytes are
    // unchanged.
    for (const Case& row : cases) {
        SCOPED_TRACE(row.written.substr(0, 40));
        const std::string record = logAndTakeRecord(row.message);
        EXPECT_EQ(record.substr(20), " " + row.written + "\n");
    }
}

// The log is capped: a full one becomes the previous log, whole, and a new
// one begins with the record that did not fit.
TEST_F(AppLoggerTest, AFullLogBecomesThePreviousOneAndANewOneBegins)
{
    enableLogging();
    // Stamp, space and line feed add 22 bytes, so this record takes maximumSize - 78. The next one
    // takes 222 and would bring the file to maximumSize + 144, so it has to start a new log.
    const std::string filler(AppLogger::maximumSize - 100, 'f');
    AppLogger::shared().log(filler);
    const std::string full = readFile(logFile());
    ASSERT_LT(full.size(), AppLogger::maximumSize);

    AppLogger::shared().log(std::string(200, 'n'));
    const fs::path previous = logFile().parent_path() / "wordlark.log.1";
    EXPECT_TRUE(readFile(previous) == full) << "the previous log is the full one, whole";
    const std::string fresh = readFile(logFile());
    EXPECT_EQ(fresh.substr(20), " " + std::string(200, 'n') + "\n");

    // Once more: the older previous log is replaced, never a third file.
    AppLogger::shared().log(filler);
    EXPECT_EQ(readFile(previous), fresh);
    EXPECT_FALSE(fs::exists(logFile().parent_path() / "wordlark.log.2"));
    // Sizes are compared, not text, because the same filler may carry a later timestamp.
    EXPECT_EQ(readFile(logFile()).size(), full.size());
}

TEST_F(AppLoggerTest, RecordsAppearInCallOrder)
{
    enableLogging();
    const std::string first = logAndTakeRecord("first");
    const std::string second = logAndTakeRecord("second");
    EXPECT_LE(recordTime(first), recordTime(second));
    EXPECT_EQ(readFile(logFile()), first + second);
}

TEST_F(AppLoggerTest, SwitchIsReadOnEveryCall)
{
    // The same logger serves the whole test with nothing reinstalled, so a switch value cached
    // from the first call would show up as an unwanted "off" record.
    enableLogging();
    const std::string first = logAndTakeRecord("on");
    enableLogging(false);
    AppLogger::shared().log("off");
    EXPECT_EQ(readFile(logFile()), first);
    enableLogging();
    const std::string second = logAndTakeRecord("on again");
    EXPECT_EQ(readFile(logFile()), first + second);
}

TEST_F(AppLoggerTest, ClearLogLeavesAnEmptyFileWhetherLoggingIsOnOrOff)
{
    struct Case {
        const char* name;
        bool loggingOn;
        bool fileExists;
    };
    for (const Case& row : {Case{"off, file", false, true}, Case{"off, no file", false, false},
                            Case{"on, file", true, true}, Case{"on, no file", true, false}}) {
        SCOPED_TRACE(row.name);
        // Each row starts without a state folder, so in the "no file" rows clearLog() has to
        // create the folders as well as the file.
        fs::remove_all(stateHome());
        if (row.fileExists)
            m_folder.write("state/Wordlark/wordlark.log", "2025-01-31T14:05:09Z app launched\n");
        enableLogging(row.loggingOn);

        AppLogger::shared().clearLog();
        EXPECT_TRUE(fs::is_regular_file(logFile()));
        EXPECT_EQ(readFile(logFile()), "");
        EXPECT_EQ(contents(logDirectory()), std::vector<std::string>{"wordlark.log"});
    }
}

TEST_F(AppLoggerTest, OpenLogCreatesAMissingFileThenOpensIt)
{
    // Logging was not enabled in this test: openLog() creates the file whatever the switch says.
    AppLogger::shared().openLog();
    EXPECT_TRUE(fs::is_regular_file(logFile()));
    EXPECT_EQ(readFile(logFile()), "");
    EXPECT_EQ(m_opener.opened, std::vector<std::string>{logFile().string()});
}

TEST_F(AppLoggerTest, OpenLogLeavesAnExistingFileAlone)
{
    const std::string existing = "2025-01-31T14:05:09Z app launched\n";
    m_folder.write("state/Wordlark/wordlark.log", existing);
    AppLogger::shared().openLog();
    EXPECT_EQ(readFile(logFile()), existing);
    EXPECT_EQ(m_opener.opened, std::vector<std::string>{logFile().string()});
}

TEST_F(AppLoggerTest, PlainFileInPlaceOfTheFolderStopsEverythingQuietly)
{
    m_folder.write("state/Wordlark", "not a folder");
    enableLogging();

    AppLogger::shared().log("lost");
    AppLogger::shared().clearLog();
    AppLogger::shared().openLog();

    EXPECT_EQ(readFile(logDirectory()), "not a folder");
    EXPECT_EQ(contents(stateHome()), std::vector<std::string>{"Wordlark"});
    // Opening is still asked for; the desktop reports the missing file.
    EXPECT_EQ(m_opener.opened.size(), 1u);
}

TEST_F(AppLoggerTest, FolderInPlaceOfTheFileLeavesNoTemporaryFileBehind)
{
    // A folder can be neither opened for appending nor replaced by renaming a file over it.
    // contents() also looks inside folders, so a stray temporary file would show up both beside
    // this one and within it.
    m_folder.makeFolder("state/Wordlark/wordlark.log");
    enableLogging();

    AppLogger::shared().log("lost");
    AppLogger::shared().clearLog();

    EXPECT_TRUE(fs::is_directory(logFile()));
    EXPECT_EQ(contents(logDirectory()), std::vector<std::string>{"wordlark.log"});
}

TEST_F(AppLoggerTest, FifoAtTheLogPathNeverBlocks)
{
    m_folder.makeFolder("state/Wordlark");
    // Opening a FIFO for writing normally waits until somebody opens it for reading, so a blocking
    // open in the logger would hang the test at the first call.
    ASSERT_EQ(::mkfifo(logFile().c_str(), 0644), 0);
    enableLogging();

    // No reader: the record is lost, the call returns.
    AppLogger::shared().log("nobody listens");

    // With a reader the record goes through like any append.
    const int reader = ::open(logFile().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // The reader is non-blocking as well, since its own open would otherwise wait for a writer
    // that comes later in this same thread.
    ASSERT_GE(reader, 0);
    AppLogger::shared().log("listened to");
    char buffer[256];
    const ssize_t received = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    ASSERT_GT(received, 0);
    const std::string record(buffer, static_cast<std::size_t>(received));
    EXPECT_EQ(record.substr(20), " listened to\n");
    EXPECT_GE(recordTime(record), 0);
    EXPECT_TRUE(fs::is_fifo(logFile()));
}

TEST_F(AppLoggerTest, UnwritableFolderLosesTheRecordQuietly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes anywhere";
    // Both modes set below are needed: 0444 on the file stops the append, and 0555 on the folder
    // stops a replacement from being created or renamed into place.
    m_folder.write("state/Wordlark/wordlark.log", "kept\n");
    ::chmod(logFile().c_str(), 0444);
    ::chmod(logDirectory().c_str(), 0555);
    enableLogging();

    AppLogger::shared().log("lost");
    AppLogger::shared().clearLog();

    EXPECT_EQ(readFile(logFile()), "kept\n");
    EXPECT_EQ(contents(logDirectory()), std::vector<std::string>{"wordlark.log"});
}

} // namespace
} // namespace wordlark
