// The program's path as an Exec argument: how it is written, and that the
// readers of desktop entries take it back exactly. desktop-file-validate
// judges the entry; GLib's launcher (as menus and docks use it) starts it.

#include "desktop_entry_exec.h"
#include "launcher_readers.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

TEST(DesktopEntryExecTest, WritesPlainTextBareAndQuotesTheRest)
{
    using Spelling = std::optional<std::string>;
    const std::pair<std::string, Spelling> cases[] = {
        {"/usr/bin/wordlark", "/usr/bin/wordlark"},
        {"wordlark", "wordlark"},
        {"/opt/wörd=lärk/wordlark", "/opt/wörd=lärk/wordlark"},
        {"/opt/word lark/wordlark", R"("/opt/word lark/wordlark")"},
        // Escaped inside the quotes, then every backslash doubled for the
        // string value.
        {R"(/tmp/a"b$c`d\e)", R"("/tmp/a\\"b\\$c\\`d\\\\e")"},
        // A field code is no part of a path, quoted or not.
        {"/tmp/100%f", "/tmp/100%%f"},
        {"/tmp/it's %u", R"("/tmp/it's %%u")"},
        {"/tmp/a\tb\nc\rd", R"("/tmp/a\tb\nc\rd")"},
        {"", R"("")"},
        // No escape carries these.
        {"/tmp/bell\a", std::nullopt},
        {"/tmp/latin1-\xe9", std::nullopt},
    };
    for (const auto& [text, spelling] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(DesktopEntryExec::argument(text), spelling);
    }
}

TEST(DesktopEntryExecTest, LaunchersRunTheProgramAtTheAwkwardPath)
{
    TemporaryFolder folder;
    const auto record = folder.path() / "record";
    for (const std::string& name : awkwardFolderNames()) {
        SCOPED_TRACE(name);
        const RecordingProgram program(folder.path() / name / "wordlark", record);
        const auto standIn = glibLookupStandIn(program);
        const auto exec = DesktopEntryExec::argument(program.path().string());
        ASSERT_TRUE(exec.has_value());
        const auto entry = folder.write("entry.desktop", "[Desktop Entry]\n"
                                                         "Type=Application\n"
                                                         "Name=Wordlark\n"
                                                         "Exec=" +
                                                             *exec + " --open\n");
        EXPECT_EQ(desktopFileRemarks(entry), "");
        ASSERT_EQ(launchDesktopEntry(entry), "");
        EXPECT_EQ(program.waitForRun(),
                  (std::vector<std::string>{program.path().string(), "--open"}));
    }
}

} // namespace
} // namespace wordlark::test
