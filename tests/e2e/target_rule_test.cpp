// Which window gets the paste when there is none: on an X server where no
// window other than Wordlark's has ever been active.

#include "desktop_tools.h"
#include "wordlark_program.h"

#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

TEST(TargetRuleTest, WithNoOtherWindowEverActiveReturnReportsTheMissingTargetAndStays)
{
    WordlarkProgram wordlark;
    wordlark.writePrompt("greeting.md", "Hello");
    ASSERT_TRUE(wordlark.start());

    runTool({"xdotool", "key", "--clearmodifiers", "super+alt+p"});
    ASSERT_TRUE(wordlark.waitForPanelShown());
    runTool({"xdotool", "type", "greeting"});
    runTool({"xdotool", "key", "Return"});

    // The panel's own activation did not make it the target.
    EXPECT_TRUE(wordlark.waitForLogLine("run failed: target application missing"));
    EXPECT_EQ(wordlark.logCount("run succeeded: greeting"), 0U);
    EXPECT_TRUE(wordlark.panelViewable());
    EXPECT_TRUE(wordlark.panelFocused());
}

} // namespace
} // namespace wordlark::test
