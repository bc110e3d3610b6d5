// The launcher entry that lets KWin offer typing to a build: how the path is
// written into Exec, that the entry is valid and launches the program at the
// path, and where and when the entry is written. That KWin honours the entry,
// at awkward paths too, is shown by kwin_grant_entry_test and every KDE
// suite: their KWin grants fake input through entries made by the same code.

#include "kwin_grant_entry_store.h"
#include "launcher_readers.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace wordlark::test {
namespace {

using wayland::KwinGrantEntryStore;

std::string execLine(const std::string& entry)
{
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos)
        return {};
    const auto value = start + 6;
    return entry.substr(value, entry.find('\n', value) - value);
}

TEST(KwinGrantEntryStoreTest, NamesTheProgramAsOneExecArgument)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    for (const Case& row : {
             Case{"/home/ann/wordlark/build/wordlark", "/home/ann/wordlark/build/wordlark"},
             Case{"/opt/word lark/wordlark", R"("/opt/word lark/wordlark")"},
             // Tabs and line breaks as a string value's escapes: one line.
             Case{"/opt/a\tb\nExec=/bin/sh", R"("/opt/a\tb\nExec=/bin/sh")"},
             Case{"/opt/it's (mine)/wordlark", R"("/opt/it's (mine)/wordlark")"},
             // KWin reads Exec without the escapes launchers need for these.
             Case{R"(/tmp/a"b/wordlark)", ""},
             Case{"/tmp/$HOME/wordlark", ""},
             Case{"/tmp/`id`/wordlark", ""},
             Case{R"(/tmp/back\slash/wordlark)", ""},
             Case{"/tmp/100%/wordlark", ""},
             // Paths an entry cannot name.
             Case{"build/wordlark", ""},
             Case{"/tmp/bell\a/wordlark", ""},
         }) {
        SCOPED_TRACE(row.program);
        const std::string entry = KwinGrantEntryStore::entryText(row.program);
        EXPECT_EQ(execLine(entry), row.exec);
        if (!entry.empty()) {
            EXPECT_NE(entry.find("\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"),
                      std::string::npos);
        }
    }
}

// Every entry written is valid and starts the program at its path.
TEST(KwinGrantEntryStoreTest, LaunchersRunTheProgramTheEntryNames)
{
    TemporaryFolder folder;
    const auto record = folder.path() / "record";
    for (const std::string& name : awkwardFolderNames()) {
        SCOPED_TRACE(name);
        const RecordingProgram program(folder.path() / name / "wordlark", record);
        const std::string text = KwinGrantEntryStore::entryText(program.path());
        if (text.empty())
            continue;
        const auto entry = folder.write("entry.desktop", text);
        EXPECT_EQ(desktopFileRemarks(entry), "");
        ASSERT_EQ(launchDesktopEntry(entry), "");
        EXPECT_EQ(program.waitForRun(), std::vector<std::string>{program.path().string()});
    }
}

TEST(KwinGrantEntryStoreTest, WritesOneEntryInTheUsersApplications)
{
    TemporaryFolder data;
    ScopedEnvironment dataHome("XDG_DATA_HOME", (data.path() / "share").string());
    const auto entry = data.path() / "share/applications/wordlark-fake-input.desktop";
    EXPECT_EQ(KwinGrantEntryStore::entryFile(), entry);

    EXPECT_EQ(KwinGrantEntryStore().write("/opt/first/wordlark"), "");
    EXPECT_EQ(execLine(readFile(entry)), "/opt/first/wordlark");
    // The same program again leaves the file alone.
    struct stat before {};
    ASSERT_EQ(::stat(entry.c_str(), &before), 0);
    EXPECT_EQ(KwinGrantEntryStore().write("/opt/first/wordlark"), "");
    struct stat after {};
    ASSERT_EQ(::stat(entry.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Another build takes the entry over.
    EXPECT_EQ(KwinGrantEntryStore().write("/opt/second/wordlark"), "");
    EXPECT_EQ(execLine(readFile(entry)), "/opt/second/wordlark");

    EXPECT_EQ(KwinGrantEntryStore().write("relative/wordlark"),
              "a launcher entry cannot name the program's path for KWin: it has to be "
              "absolute, valid UTF-8 and free of \", `, $, \\, % and of control characters "
              "other than tabs and line breaks");
    // A file where the folder should be.
    ScopedEnvironment blocked("XDG_DATA_HOME", entry.string());
    EXPECT_NE(KwinGrantEntryStore().write("/opt/first/wordlark"), "");
}

} // namespace
} // namespace wordlark::test
