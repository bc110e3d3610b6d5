/*
 * Checks settings kept in an INI file: where the file lies, which bytes a write leaves in it, how
 * values convert and survive a restart, what happens when the file cannot be used, and how changes
 * are announced. The fixture points XDG_CONFIG_HOME into a temporary folder, so the user's own
 * settings stay out of the tests. A restart is played by copying the file to a second folder and
 * pointing the variable there before a new QtPreferences is built.
 */
#include "event_loop.h"
#include "qt_preferences.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wordlark {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::ScopedEnvironment;
using test::TemporaryFolder;

// The two ends of the range do not fit an int, and int64Max has no exact double, so a narrower
// type anywhere on the way to the file and back would show.
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// Texts that INI escaping has to carry through unchanged.
const std::vector<std::string> awkwardTexts = {
    "",
    "/home/u/Documents/prompts",
    "/home/u/\xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC/prompts",
    "@Variant(not really)",
    "a, b, c",
    "key=value; comment # hash",
    "\"quoted\" 'single' \\backslash\\",
    "  leading and trailing  ",
    "[General]",
    "line\nbreak\ttab",
    "true",
    "35",
};

class QtPreferencesTest : public testing::Test {
protected:
    fs::path configHome() const { return m_folder.path() / "config"; }
    // Spelled out here rather than asked of QtPreferences, so that the first test can compare the
    // two. Inside the fixture the unqualified name means this one.
    fs::path settingsFile() const { return configHome() / "Wordlark" / "Wordlark.conf"; }

    TemporaryFolder m_folder;
    // Its initializer calls configHome(), which reads m_folder, so it has to be declared after
    // m_folder. It is also destroyed first, while the folder still exists.
    ScopedEnvironment m_configVariable{"XDG_CONFIG_HOME", configHome().string()};
};

TEST_F(QtPreferencesTest, SettingsFileFollowsTheXdgConfigHome)
{
    EXPECT_EQ(QtPreferences::settingsFile(), settingsFile());

    // The fallback is looked up under HOME, so that has to point into the test's folder too.
    ScopedEnvironment home("HOME", (m_folder.path() / "home").string());
    // No value and a relative path are expected to end alike, in .config under HOME: the XDG rules
    // have relative paths ignored.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>("relative/config")}) {
        ScopedEnvironment variable("XDG_CONFIG_HOME", value);
        EXPECT_EQ(QtPreferences::settingsFile(),
                  m_folder.path() / "home/.config/Wordlark/Wordlark.conf");
    }
}

TEST_F(QtPreferencesTest, WritesGoToTheFileAtOnceUnprefixed)
{
    QtPreferences preferences;
    EXPECT_FALSE(preferences.contains("loggingEnabled"));
    EXPECT_FALSE(fs::exists(settingsFile())) << "reading must not create the file";

    preferences.setBool("loggingEnabled", true);
    EXPECT_EQ(preferences.status(), QSettings::NoError);
    // Read while the object is still alive, so the write cannot have waited for its destructor. A
    // key without a group stands under [General] in the file, yet callers leave that name out.
    EXPECT_EQ(readFile(settingsFile()), "[General]\nloggingEnabled=true\n");

    preferences.setInteger("shortcutKeyCode", 35);
    EXPECT_EQ(readFile(settingsFile()), "[General]\nloggingEnabled=true\nshortcutKeyCode=35\n");
}

TEST_F(QtPreferencesTest, ValuesSurviveARestart)
{
    {
        // The inner scope ends this object before its file is copied.
        QtPreferences preferences;
        preferences.setBool("on", true);
        preferences.setBool("off", false);
        preferences.setInteger("min", int64Min);
        preferences.setInteger("max", int64Max);
        preferences.setInteger("zero", 0);
        for (std::size_t i = 0; i < awkwardTexts.size(); ++i)
            preferences.setString("text" + std::to_string(i), awkwardTexts[i]);
    }
    // Only the bytes on disk carry over: read them from a folder this process
    // has never opened, so nothing can come from Qt's in-memory cache.
    TemporaryFolder restarted;
    // copy_file() does not create missing parent folders.
    fs::create_directories(restarted.path() / "Wordlark");
    fs::copy_file(settingsFile(), restarted.path() / "Wordlark" / "Wordlark.conf");
    // Set before the next object is built, so that it opens the copy.
    ScopedEnvironment variable("XDG_CONFIG_HOME", restarted.path().string());

    QtPreferences preferences;
    EXPECT_TRUE(preferences.boolValue("on"));
    // boolValue() gives false for an absent key as well, so only contains() shows that the false
    // was stored.
    EXPECT_TRUE(preferences.contains("off"));
    EXPECT_FALSE(preferences.boolValue("off"));
    EXPECT_EQ(preferences.integerValue("min"), int64Min);
    EXPECT_EQ(preferences.integerValue("max"), int64Max);
    EXPECT_EQ(preferences.integerValue("zero"), 0);
    for (std::size_t i = 0; i < awkwardTexts.size(); ++i) {
        SCOPED_TRACE(awkwardTexts[i]);
        const std::string key = "text" + std::to_string(i);
        // Matters most for the empty text, which has to come back as a stored value and not as an
        // absent one.
        EXPECT_TRUE(preferences.contains(key));
        EXPECT_EQ(preferences.stringValue(key), awkwardTexts[i]);
    }
    EXPECT_FALSE(preferences.contains("never written"));
}

TEST_F(QtPreferencesTest, ValueReadsTheSameBeforeAndAfterARestart)
{
    // Joins the three ways of reading one key into a single text, so that one comparison covers
    // them all. The integer -7 gives "1|-7|-7": true because it is not zero, then the number, then
    // its text.
    const auto readAll = [](const QtPreferences& preferences, const std::string& key) {
        return std::to_string(preferences.boolValue(key)) + "|" +
               (preferences.integerValue(key) ? std::to_string(*preferences.integerValue(key))
                                              : "none") +
               "|" + preferences.stringValue(key).value_or("absent");
    };
    std::vector<std::string> before;
    {
        QtPreferences preferences;
        preferences.setBool("bool", true);
        preferences.setInteger("integer", -7);
        preferences.setString("text", "yes");
        for (const char* key : {"bool", "integer", "text"})
            before.push_back(readAll(preferences, key));
    }
    TemporaryFolder restarted;
    fs::create_directories(restarted.path() / "Wordlark");
    fs::copy_file(settingsFile(), restarted.path() / "Wordlark" / "Wordlark.conf");
    ScopedEnvironment variable("XDG_CONFIG_HOME", restarted.path().string());
    QtPreferences preferences;
    std::vector<std::string> after;
    for (const char* key : {"bool", "integer", "text"})
        after.push_back(readAll(preferences, key));

    // The file holds only text, while a value just set could still carry its type. A bool in
    // memory might convert to the integer 1, but the text "true" read from the file is no number,
    // so both sides must say none.
    EXPECT_EQ(before, (std::vector<std::string>{"1|none|true", "1|-7|-7", "1|none|yes"}));
    EXPECT_EQ(after, before);
}

TEST_F(QtPreferencesTest, ReadsAFileWrittenByHand)
{
    m_folder.write("config/Wordlark/Wordlark.conf", "[General]\n"
                                                    "loggingEnabled=true\n"
                                                    "switchToRomanInputSource=false\n"
                                                    "shortcutKeyCode=35\n"
                                                    "shortcutModifiers=2304\n"
                                                    "shortcutName=Command + Option + P\n"
                                                    "promptFolderPath=/srv/prompts\n"
                                                    "terminalWindowClasses=foot, WezTerm\n");
    QtPreferences preferences;
    EXPECT_TRUE(preferences.boolValue("loggingEnabled"));
    EXPECT_TRUE(preferences.contains("switchToRomanInputSource"));
    EXPECT_FALSE(preferences.boolValue("switchToRomanInputSource"));
    EXPECT_EQ(preferences.integerValue("shortcutKeyCode"), 35);
    // The file has the number in decimal: 0x0900 is 9 times 256, which is 2304.
    EXPECT_EQ(preferences.integerValue("shortcutModifiers"), 0x0900);
    EXPECT_EQ(preferences.stringValue("shortcutName"), "Command + Option + P");
    EXPECT_EQ(preferences.stringValue("promptFolderPath"), "/srv/prompts");
    // Text that is not a number reads as no integer, not as 0.
    EXPECT_EQ(preferences.integerValue("shortcutName"), std::nullopt);
    // Unquoted commas make a list in the file's syntax; it reads as written.
    EXPECT_EQ(preferences.stringValue("terminalWindowClasses"), "foot, WezTerm");
}

TEST_F(QtPreferencesTest, WriteIsSeenAtOnceThroughTheProcess)
{
    QtPreferences first;
    std::vector<std::string> announced;
    const auto observer = first.changes().add([&](std::string_view key) {
        // Reads the key inside the callback, so the test also shows that the new value is already
        // in place when the change is announced.
        announced.push_back(std::string(key) + "=" + first.stringValue(key).value_or("<absent>"));
    });
    first.setString("promptFolderPath", "/srv/prompts");

    QtPreferences second;
    EXPECT_EQ(second.stringValue("promptFolderPath"), "/srv/prompts");
    second.setInteger("shortcutKeyCode", 12);
    EXPECT_EQ(first.integerValue("shortcutKeyCode"), 12);
    // Holds only the write made through first. The one made through second is readable there at
    // once, but has not been announced to this observer by now, with no events handled in between.
    EXPECT_EQ(announced, std::vector<std::string>{"promptFolderPath=/srv/prompts"});
}

// A settings file that cannot be used must neither crash nor invent values,
// and what this run writes is still read back.
void expectUsableDespiteBrokenFile(const std::function<void()>& breakFile)
{
    // Runs before the object is built, so the object meets the broken file from its first read.
    // The path comes from the fixture's XDG_CONFIG_HOME, so this works only inside its tests.
    breakFile();
    QtPreferences preferences;
    EXPECT_FALSE(preferences.contains("loggingEnabled"));
    EXPECT_FALSE(preferences.boolValue("loggingEnabled"));
    EXPECT_EQ(preferences.integerValue("shortcutKeyCode"), std::nullopt);
    EXPECT_EQ(preferences.stringValue("promptFolderPath"), std::nullopt);

    preferences.setBool("loggingEnabled", true);
    preferences.setInteger("shortcutKeyCode", 35);
    preferences.setString("promptFolderPath", "/srv/prompts");
    // In some of these cases nothing can reach the disk, so the values have to come from memory.
    EXPECT_TRUE(preferences.boolValue("loggingEnabled"));
    EXPECT_EQ(preferences.integerValue("shortcutKeyCode"), 35);
    EXPECT_EQ(preferences.stringValue("promptFolderPath"), "/srv/prompts");
}

TEST_F(QtPreferencesTest, GarbageFileReadsAsEmpty)
{
    expectUsableDespiteBrokenFile([this] {
        // The length is given because the text starts with a NUL byte, where a plain C string
        // would end and leave the file empty. The stray bytes before loggingEnabled belong to its
        // line, so that key must not be found.
        m_folder.write("config/Wordlark/Wordlark.conf",
                       std::string("\x00\xff\xfe[[[Gen\x01=\n\xc3\x28loggingEnabled=true\n"
                                   "[General\nshortcutKeyCode=9\x00",
                                   56));
    });
}

TEST_F(QtPreferencesTest, FolderInPlaceOfTheFileReadsAsEmpty)
{
    expectUsableDespiteBrokenFile([this] { m_folder.makeFolder("config/Wordlark/Wordlark.conf"); });
    // The failed writes must not have replaced the folder with a file.
    EXPECT_TRUE(fs::is_directory(settingsFile()));
}

TEST_F(QtPreferencesTest, PlainFileInPlaceOfTheFolderReadsAsEmpty)
{
    // With a plain file where the folder belongs, the settings file can be neither opened nor
    // created.
    expectUsableDespiteBrokenFile([this] { m_folder.write("config/Wordlark", "a plain file"); });
    EXPECT_EQ(readFile(configHome() / "Wordlark"), "a plain file");
}

TEST_F(QtPreferencesTest, UnreadableFileReadsAsEmpty)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads and writes files of mode 000";
    // The content is valid on purpose: if the file could be read, both keys would be found and the
    // checks for absent values would fail.
    expectUsableDespiteBrokenFile([this] {
        const auto file = m_folder.write("config/Wordlark/Wordlark.conf",
                                         "[General]\nloggingEnabled=true\nshortcutKeyCode=1\n");
        ::chmod(file.c_str(), 0);
    });
}

TEST_F(QtPreferencesTest, UnwritableFileReportsAnAccessError)
{
    // A folder in the file's place stops the write for root as well, which file modes would not.
    m_folder.makeFolder("config/Wordlark/Wordlark.conf");
    QtPreferences preferences;
    preferences.setBool("loggingEnabled", true);
    EXPECT_EQ(preferences.status(), QSettings::AccessError);
}

// Writes the file as an editor saves it: a new file renamed over the old one.
void editByHand(const fs::path& file, const std::string& content)
{
    const fs::path part = file.string() + ".new";
    {
        // The scope closes the stream, and so flushes it, before the rename.
        std::ofstream out(part, std::ios::binary);
        out << content;
    }
    // The path now leads to a different file from the one before, so a watch on the old file alone
    // would miss later edits.
    fs::rename(part, file);
}

// A hand edit applies on the next read, with no restart; what it changed is
// announced once the folder's watch has seen it, and a write made here
// afterwards keeps the edited values beside its own.
TEST_F(QtPreferencesTest, AHandEditIsReadOnTheNextUseAndAnnounced)
{
    QtPreferences preferences;
    preferences.setString("promptFolderPath", "/old/prompts");
    preferences.setBool("loggingEnabled", true);
    std::vector<std::string> announced;
    // Added after the two writes above, so that only the hand edit can be announced.
    const Subscription observer =
        preferences.changes().add([&](std::string_view key) { announced.emplace_back(key); });

    // Covers the three kinds of change at once: promptFolderPath gets a new value, loggingEnabled
    // is gone, and terminalWindowClasses is new.
    editByHand(settingsFile(), "[General]\npromptFolderPath=/new/prompts\n"
                               "terminalWindowClasses=zutty, my-term\n");

    // No events have been handled since the edit, so the read itself has to notice the new file.
    EXPECT_EQ(preferences.stringValue("promptFolderPath"), "/new/prompts");
    EXPECT_FALSE(preferences.contains("loggingEnabled"));
    EXPECT_EQ(preferences.stringValue("terminalWindowClasses"), "zutty, my-term");

    EXPECT_TRUE(test::spinUntil([&] { return announced.size() == 3; }))
        << testing::PrintToString(announced);
    // The order of the announcements is left open, so they are sorted before the comparison.
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, (std::vector<std::string>{"loggingEnabled", "promptFolderPath",
                                                   "terminalWindowClasses"}));

    preferences.setInteger("shortcutKeyCode", 40);
    EXPECT_EQ(preferences.stringValue("promptFolderPath"), "/new/prompts");
    // The new key stands between the two edited ones, so it is not simply appended, and
    // loggingEnabled, dropped by the edit, must not return from memory.
    EXPECT_EQ(readFile(settingsFile()), "[General]\npromptFolderPath=/new/prompts\n"
                                        "shortcutKeyCode=40\n"
                                        "terminalWindowClasses=zutty, my-term\n");
}

} // namespace
} // namespace wordlark
