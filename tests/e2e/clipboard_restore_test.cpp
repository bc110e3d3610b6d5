// The clipboard given back after a paste, driven from outside as a user
// would: the built wordlark with the setting on (or off), a real window in
// front, keys typed with xdotool, and the user's clipboard held by xclip.

#include "desktop_tools.h"
#include "event_loop.h"
#include "log_lines.h"
#include "target_window_process.h"
#include "temporary_folder.h"
#include "wordlark_program.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace wordlark::test {
namespace {

const std::string prompt = "The prompt, pasted.\n";

class ClipboardRestoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        QGuiApplication::clipboard()->clear();
        m_wordlark.writePrompt("greeting.md", prompt);
    }

    // xclip takes the clipboard in a process of its own, as the user's
    // copying in another program does, and serves it until it is taken;
    // returns once another program reads it there.
    void copyWithXclip(const std::string& bytes, const std::string& target = "UTF8_STRING")
    {
        const auto file = m_files.path() / "copied";
        std::ofstream(file, std::ios::binary) << bytes;
        runServing({"xclip", "-i", "-selection", "clipboard", "-t", target, file.string()});
        ASSERT_TRUE(spinUntil([&] { return pasteWithXclip(target) == bytes; }));
    }
    static std::string pasteWithXclip(const std::string& target)
    {
        return runServing({"xclip", "-o", "-selection", "clipboard", "-t", target}).output;
    }

    // The hot key, the keyword and Return, into the target in front; returns
    // once the prompt was added to the target's text.
    void pasteGreeting(const TargetWindowProcess& target, std::string_view waitFor = {})
    {
        const std::string expected = target.text() + prompt;
        const std::size_t shown = m_wordlark.logCount("show command panel");
        pressKeys("super+alt+p");
        ASSERT_TRUE(m_wordlark.waitForLogLine("show command panel", shown + 1));
        ASSERT_TRUE(m_wordlark.waitForPanelShown()) << joined(m_wordlark.logLines());
        // The clipboard is read while the panel is open; Return waits for
        // nothing, so the test lets the read finish first.
        if (!waitFor.empty()) {
            ASSERT_TRUE(m_wordlark.waitForLogLine(waitFor)) << joined(m_wordlark.logLines());
        }
        typeText("greeting");
        pressKeys("Return");
        ASSERT_TRUE(spinUntil([&] { return target.text() == expected; })) << target.text();
    }

    TemporaryFolder m_files;
    WordlarkProgram m_wordlark;
};

TEST_F(ClipboardRestoreTest, TextComesBackByteForByteOnceTheTargetReadThePrompt)
{
    m_wordlark.writeSettings({"restoreClipboard=true"});
    TargetWindowProcess target("RestoreTarget");
    ASSERT_TRUE(m_wordlark.start());
    const std::string copied = "Grüße, copied\r\nin another program 🙂\n";
    copyWithXclip(copied);

    pasteGreeting(target, "clipboard read for giving back: 1 formats, 41 bytes");
    ASSERT_TRUE(m_wordlark.waitForLogLine("clipboard given back")) << joined(m_wordlark.logLines());
    EXPECT_TRUE(inOrder(m_wordlark.logLines(),
                        {"run succeeded: greeting", "paste keys sent: Ctrl+V to RestoreTarget",
                         "paste read by target", "clipboard given back"}))
        << joined(m_wordlark.logLines());
    EXPECT_EQ(pasteWithXclip("UTF8_STRING"), copied);

    // The clipboard given back is the user's again for the next paste,
    // which gives it back without reading it anew.
    pasteGreeting(target);
    ASSERT_TRUE(m_wordlark.waitForLogLine("clipboard given back", 2));
    EXPECT_EQ(m_wordlark.logCount("clipboard read for giving back: 1 formats, 41 bytes"), 1u);
    EXPECT_EQ(pasteWithXclip("UTF8_STRING"), copied);
}

TEST_F(ClipboardRestoreTest, AnImageOfSomeMegabytesComesBackByteForByte)
{
    m_wordlark.writeSettings({"restoreClipboard=true"});
    TargetWindowProcess target("RestoreTarget");
    ASSERT_TRUE(m_wordlark.start());
    std::mt19937 generator(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string image = "\x89PNG\r\n\x1a\n";
    image.resize(6'000'000);
    std::generate(image.begin() + 8, image.end(),
                  [&] { return static_cast<char>(byte(generator)); });
    copyWithXclip(image, "image/png");

    pasteGreeting(target, "clipboard read for giving back: 1 formats, 6000000 bytes");
    ASSERT_TRUE(m_wordlark.waitForLogLine("clipboard given back")) << joined(m_wordlark.logLines());
    EXPECT_TRUE(pasteWithXclip("image/png") == image) << "the image came back changed";
}

// Off, the clipboard is not even read, so nothing can come back: the
// prompt stays there.
TEST_F(ClipboardRestoreTest, SwitchedOffThePromptStaysOnTheClipboard)
{
    m_wordlark.writeSettings();
    TargetWindowProcess target("RestoreTarget");
    ASSERT_TRUE(m_wordlark.start());
    copyWithXclip("copied before");

    pasteGreeting(target);
    ASSERT_TRUE(m_wordlark.waitForLogLine("paste read by target")) << joined(m_wordlark.logLines());
    EXPECT_EQ(pasteWithXclip("UTF8_STRING"), prompt);
    const Lines lines = m_wordlark.logLines();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.starts_with("clipboard");
    })) << joined(lines);
}

} // namespace
} // namespace wordlark::test
