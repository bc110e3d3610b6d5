#include "event_loop.h"
#include "qt_clipboard.h"

#include <gtest/gtest.h>
#include <string>

namespace wordlark {
namespace {

// What another program reads from the clipboard now. This process must keep
// its event loop running while xclip asks for the text.
test::CommandResult readClipboardElsewhere()
{
    return test::runServing({"xclip", "-o", "-selection", "clipboard"});
}

class QtClipboardTest : public testing::TestWithParam<std::string> {};

TEST_P(QtClipboardTest, AnotherProgramReadsTheTextUnchanged)
{
    QtClipboard clipboard;
    // Something else first, so that stale content cannot pass for the result.
    clipboard.setText("earlier content");
    clipboard.setText(GetParam());

    const auto read = readClipboardElsewhere();
    EXPECT_EQ(read.exitCode, 0);
    EXPECT_EQ(read.output, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, QtClipboardTest,
    testing::Values(std::string(), std::string("plain words"),
                    std::string("line one\nline two\r\nline three\n\n"),
                    std::string("Grüße, Привет, 日本語, 🙂, e\xCC\x81"),
                    std::string("  leading and trailing space\t ")));

TEST(QtClipboardSelectionTest, LeavesTheMouseSelectionAlone)
{
    test::runServing({"sh", "-c", "printf 'selected words' | xclip -i -l 1 -selection primary"});
    QtClipboard().setText("clipboard text");

    const auto primary = test::runServing({"xclip", "-o", "-selection", "primary"});
    EXPECT_EQ(primary.output, "selected words");
}

} // namespace
} // namespace wordlark
