// Wordlark's windows stay off OpenGL under sway, which draws the windows'
// decorations: after the first panel no library of Mesa's is mapped into the
// running program. The variable that asks Qt for that never reaches a program
// Wordlark starts (the log opened through xdg-open, here a stand-in that
// writes down its environment), and a value the user set is theirs: Qt
// follows it and the programs started get it. Told from outside: the
// program's memory map, sway's focus, the stand-in's record.

#include "opengl_mappings.h"
#include "scoped_environment.h"
#include "temporary_folder.h"
#include "virtual_test_keyboard.h"
#include "wait_until.h"
#include "wayland_test_main.h"
#include "wordlark_program.h"

#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace wordlark::test {
namespace {

constexpr const char* variable = "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION";

// The variable's value in an `env` listing; none when it is not there.
std::optional<std::string> valueIn(const std::string& listing, const std::string& name)
{
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + "="))
            return line.substr(name.size() + 1);
    return std::nullopt;
}

struct Case {
    const char* name;
    // What the user set before starting Wordlark; none for nothing.
    std::optional<std::string> userValue;
    bool openGlLoaded;
    // What a program Wordlark starts finds.
    std::optional<std::string> childSees;
};

class WaylandSharedMemoryTest : public testing::TestWithParam<Case> {};

TEST_P(WaylandSharedMemoryTest, TheFirstPanelLoadsNoOpenGlAndStartedProgramsKeepTheirEnvironment)
{
    const Case& row = GetParam();
    const ScopedEnvironment userChoice(variable, row.userValue);
    // xdg-open replaced by a stand-in found first on the program's PATH.
    const TemporaryFolder opener;
    const auto record = opener.path() / "environment";
    const auto script =
        opener.write("bin/xdg-open", "#!/bin/sh\nenv > '" + record.string() + ".part'\nmv '" +
                                         record.string() + ".part' '" + record.string() + "'\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    const ScopedEnvironment searchPath("PATH", (opener.path() / "bin").string() + ":" +
                                                   (path != nullptr ? path : "/usr/bin:/bin"));
    WordlarkProgram program;
    VirtualTestKeyboard keyboard;
    ASSERT_TRUE(program.start());

    ASSERT_EQ(program.run({"--open"}).exitCode, 0);
    ASSERT_TRUE(testSway().waitForFocus("wordlark")) << "focused: " << testSway().focusedAppId();
    const auto loaded = openGlMappings(program.process().pid());
    EXPECT_EQ(!loaded.empty(), row.openGlLoaded)
        << "OpenGL libraries mapped:" << listedMappings(loaded);
    keyboard.press("Escape");
    ASSERT_TRUE(waitUntil([] { return testSway().focusedAppId() != "wordlark"; }));

    // Open Log is the third control before the first, About, where the
    // settings window's focus starts.
    ASSERT_EQ(program.run({"--settings"}).exitCode, 0);
    ASSERT_TRUE(testSway().waitForFocus("wordlark")) << "focused: " << testSway().focusedAppId();
    for (int step = 0; step < 3; ++step)
        keyboard.press("Shift+Tab");
    keyboard.press("space");
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(record); }))
        << "xdg-open was not started";
    EXPECT_EQ(valueIn(readFile(record), variable), row.childSees);
    // The settings window is a window like the panel.
    EXPECT_EQ(!openGlMappings(program.process().pid()).empty(), row.openGlLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaylandSharedMemoryTest,
    testing::Values(
        Case{.name = "NothingSet", .userValue = {}, .openGlLoaded = false, .childSees = {}},
        // The same value as Wordlark's own, yet the user's: handed on.
        Case{.name = "UserChoseNone",
             .userValue = "none",
             .openGlLoaded = false,
             .childSees = "none"},
        Case{.name = "UserChoseEgl",
             .userValue = "wayland-egl",
             .openGlLoaded = true,
             .childSees = "wayland-egl"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace wordlark::test
