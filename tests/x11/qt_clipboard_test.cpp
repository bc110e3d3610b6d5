#include "event_loop.h"
#include "qt_clipboard.h"
#include "qt_display.h"
#include "x11_selection_requests.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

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

// What another program holds is read as it holds it; Wordlark's own text
// reads back without counting as someone's reading; no text is none.
TEST(QtClipboardReadTest, ReadsTheTextTheOwnerHoldsOrNone)
{
    QtClipboard clipboard;
    std::vector<ClipboardRead> reads;
    const Subscription observer =
        clipboard.reads().add([&](const ClipboardRead& read) { reads.push_back(read); });
    // xclip takes each selection from a process of its own, once the one
    // started has ended, and keeps it until another program takes it.
    test::runServing(
        {"sh", "-c", "printf '\\211PNG' | xclip -i -selection clipboard -t image/png"});
    EXPECT_TRUE(test::spinUntil([&] { return !clipboard.readText(); }));

    test::runServing(
        {"sh", "-c", "printf 'Grüße\\r\\nfrom xclip\\n' | xclip -i -selection clipboard"});
    test::runServing({"sh", "-c", "printf 'primary words' | xclip -i -selection primary"});
    EXPECT_TRUE(test::spinUntil([&] {
        return clipboard.readText() == "Grüße\r\nfrom xclip\n" &&
               clipboard.readSelectionText() == "primary words";
    })) << clipboard.readText().value_or("(none)");

    // Taken back, so that xclip ends. Qt takes a selection with the time of
    // the last event it has handled, which has to be xclip's taking of it.
    EXPECT_TRUE(test::spinUntil([&] {
        clipboard.setText("own text");
        clipboard.setSelectionText("own selection");
        return clipboard.readText() == "own text" &&
               clipboard.readSelectionText() == "own selection";
    }));
    EXPECT_TRUE(reads.empty());
}

// Who takes the text, as the X server names the requestor: each reading is
// reported with the reader's window; asking which formats there are is none.
TEST(QtClipboardReadsTest, EachReadingIsReportedWithTheReadersWindow)
{
    x11::X11SelectionRequests requests(test::qtDisplay());
    QtClipboard clipboard([&] { return requests.currentRequestor(); });
    std::vector<ClipboardRead> reads;
    const Subscription observer =
        clipboard.reads().add([&](const ClipboardRead& read) { reads.push_back(read); });
    clipboard.setText("the prompt");

    test::runServing({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
    EXPECT_TRUE(reads.empty());

    const auto read = readClipboardElsewhere();
    EXPECT_EQ(read.output, "the prompt");
    ASSERT_FALSE(reads.empty());
    ASSERT_TRUE(reads.front().readerWindow.has_value());
    EXPECT_NE(*reads.front().readerWindow, 0u);
    EXPECT_NE(*reads.front().readerWindow, test::qtDisplay().root());
}

} // namespace
} // namespace wordlark
