#include "fake_platform.h"
#include "paste_service.h"
#include "preference_keys.h"

#include <functional>
#include <gtest/gtest.h>

namespace wordlark {
namespace {

const TargetApplication editor{.windowId = 0x400001, .processId = 100, .windowClass = "Editor"};
const TargetApplication browser{.windowId = 0x500001, .processId = 200, .windowClass = "Browser"};
const TargetApplication terminal{.windowId = 0x600001, .processId = 300, .windowClass = "Term"};

class PasteServiceTest : public ::testing::Test {
protected:
    PasteServiceTest() { platform.workspace.frontmost = terminal; }

    test::FakePlatform platform;
    std::shared_ptr<PasteService> service = PasteService::create();
};

TEST_F(PasteServiceTest, AnActiveTargetGetsTheKeystrokeDuringTheCall)
{
    platform.workspace.frontmost = editor;
    service->paste(editor, "text");
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());
    EXPECT_TRUE(platform.workspace.activationRequests.empty());
}

// A paste still waiting for another window would land there long after the
// user moved on: the newer one takes its place.
TEST_F(PasteServiceTest, APasteIntoTheActiveTargetReplacesOneStillWaiting)
{
    service->paste(browser, "text");
    platform.workspace.frontmost = editor;
    service->paste(editor, "text");
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());
    platform.workspace.reportActivation(browser);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

// The clipboard has just changed owner: the keys wait until the target has
// caught up with that (GNOME Terminal ignores its paste keys until it has read
// the new owner's formats), whether it was in front already or came back.
TEST_F(PasteServiceTest, TheKeysWaitUntilTheTargetHasCaughtUp)
{
    platform.workspace.catchUpAtOnce = false;
    platform.workspace.frontmost = editor;
    service->paste(editor, "text");
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_TRUE(service->isWaiting());
    platform.workspace.catchUp();
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());

    service->paste(browser, "text");
    platform.workspace.reportActivation(browser);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    platform.workspace.catchUp();
    EXPECT_EQ(platform.keystroke.pastes, 2);
    EXPECT_FALSE(service->isWaiting());
}

TEST_F(PasteServiceTest, ATargetThatNeverCatchesUpGetsNothing)
{
    platform.enableLogging();
    platform.workspace.catchUpAtOnce = false;
    platform.workspace.frontmost = editor;
    service->paste(editor, "text");
    platform.mainQueue.advance(PasteService::activationBound);
    platform.workspace.catchUp();
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_EQ(platform.notifications.shown.size(), 1u);
    EXPECT_EQ(platform.logLines(),
              std::vector<std::string>{"paste dropped: target did not answer"});
}

TEST_F(PasteServiceTest, WaitsForTheTargetIgnoringOtherActivations)
{
    service->paste(editor, "text");
    ASSERT_EQ(platform.workspace.activationRequests, std::vector<TargetApplication>{editor});
    EXPECT_TRUE(service->isWaiting());

    platform.workspace.reportActivation(browser);
    platform.workspace.reportActivation(terminal);
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_TRUE(service->isWaiting());

    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());

    // Done: a later activation of the same target posts nothing more.
    platform.workspace.reportActivation(browser);
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, AnotherWindowOfTheTargetProcessCounts)
{
    service->paste(editor, "text");
    platform.workspace.reportActivation(
        {.windowId = 0x400099, .processId = 100, .windowClass = {}});
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, WindowsWithoutAKnownProcessAreMatchedByWindowOnly)
{
    const TargetApplication noPid{.windowId = 0x700001, .processId = 0, .windowClass = {}};
    service->paste(noPid, "text");
    platform.workspace.reportActivation({.windowId = 0x700002, .processId = 0, .windowClass = {}});
    EXPECT_EQ(platform.keystroke.pastes, 0);
    platform.workspace.reportActivation(noPid);
    EXPECT_EQ(platform.keystroke.pastes, 1);
}

TEST_F(PasteServiceTest, RegistersBeforeAskingSoAnImmediateReportIsNotLost)
{
    platform.workspace.reportInsideActivate = true;
    service->paste(editor, "text");
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_FALSE(service->isWaiting());
}

TEST_F(PasteServiceTest, ASecondPasteReplacesTheFirst)
{
    platform.enableLogging();
    service->paste(editor, "text");
    service->paste(browser, "text");
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
    platform.workspace.reportActivation(browser);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    // The user pasted again: no need to tell them about the first.
    EXPECT_TRUE(platform.notifications.shown.empty());
    EXPECT_EQ(platform.logLines().front(), "paste dropped: replaced by a newer paste");
}

// A target that does not come back in time never gets the keys, however
// late it comes: by then the clipboard may hold something else. The user is
// told where the text is, and the log says why.
TEST_F(PasteServiceTest, APasteWhoseTargetDoesNotComeBackIsDroppedAndTold)
{
    platform.enableLogging();
    service->paste(editor, "text");
    platform.mainQueue.advance(PasteService::activationBound - std::chrono::milliseconds(1));
    EXPECT_TRUE(service->isWaiting());
    EXPECT_TRUE(platform.notifications.shown.empty());

    platform.mainQueue.advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(service->isWaiting());
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
    ASSERT_EQ(platform.notifications.shown.size(), 1u);
    EXPECT_NE(platform.notifications.shown[0].body.find("clipboard"), std::string::npos);
    EXPECT_EQ(platform.logLines(),
              std::vector<std::string>{"paste dropped: target did not come back"});
}

TEST_F(PasteServiceTest, APasteThatLandsInTimeLeavesNoDeadlineBehind)
{
    service->paste(editor, "text");
    platform.mainQueue.advance(PasteService::activationBound / 2);
    platform.workspace.reportActivation(editor);
    EXPECT_FALSE(service->isWaiting());
    platform.mainQueue.advance(PasteService::activationBound * 2);
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_TRUE(platform.notifications.shown.empty());
}

TEST_F(PasteServiceTest, ARefusedActivationDropsThePasteAndSaysSo)
{
    platform.enableLogging();
    platform.workspace.acceptActivation = false;
    service->paste(editor, "text");
    EXPECT_FALSE(service->isWaiting());
    EXPECT_EQ(platform.mainQueue.pendingTimers(), 0u);
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
    EXPECT_EQ(platform.notifications.shown.size(), 1u);
    EXPECT_EQ(platform.logLines(),
              std::vector<std::string>{"paste dropped: target could not be activated"});
}

// The log tells a delivered paste from a lost one: which keys went to which
// window.
TEST_F(PasteServiceTest, TheLogNamesTheChordAndTheTarget)
{
    platform.enableLogging();
    platform.preferences.setString(PreferenceKeys::terminalWindowClasses, "Term");
    service->paste(terminal, "text");
    service->paste(editor, "text");
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.logLines(),
              (std::vector<std::string>{"paste keys sent: Ctrl+Shift+V to Term",
                                        "paste keys sent: Ctrl+V to Editor"}));
}

TEST_F(PasteServiceTest, APendingPasteDoesNotKeepTheServiceAlive)
{
    service->paste(editor, "text");
    const std::weak_ptr<PasteService> weak = service;
    service.reset();
    EXPECT_TRUE(weak.expired());
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.pastes, 0);
}

// The chord follows the target's class; a chord that pastes the primary
// selection finds the text there.
TEST_F(PasteServiceTest, TheChordFitsTheTargetAndShiftInsertBringsThePrimarySelection)
{
    platform.preferences.setString(PreferenceKeys::terminalWindowClasses, "Zutty, my-term");
    struct Case {
        std::optional<std::string> windowClass;
        bool withoutLatinV;
        PasteChord chord;
        // False where the desktop tells no window's class (GNOME).
        bool classesTold = true;
    };
    const Case cases[] = {
        {"Mousepad", false, PasteChord::controlV},
        {std::nullopt, false, PasteChord::controlV},
        {"Xfce4-terminal", false, PasteChord::controlShiftV},
        {"KONSOLE", false, PasteChord::controlShiftV},
        // A native Wayland window's app_id.
        {"org.kde.konsole", false, PasteChord::controlShiftV},
        {"org.gnome.Terminal", false, PasteChord::controlShiftV},
        {"gnome-terminal-server", false, PasteChord::controlShiftV},
        // Terminals added later, by their class and their app_id.
        {"foot", false, PasteChord::controlShiftV},
        {"footclient", false, PasteChord::controlShiftV},
        {"org.wezfurlong.wezterm", false, PasteChord::controlShiftV},
        {"com.mitchellh.ghostty", false, PasteChord::controlShiftV},
        {"Guake", false, PasteChord::controlShiftV},
        {"cool-retro-term", false, PasteChord::controlShiftV},
        {"XTerm", false, PasteChord::shiftInsert},
        {"URxvt", false, PasteChord::shiftInsert},
        // Added by the user, in any letter case.
        {"zutty", false, PasteChord::controlShiftV},
        {"My-Term", false, PasteChord::controlShiftV},
        {"term", false, PasteChord::controlV},
        // No Latin v on the keyboard: Shift+Insert whatever the window.
        {"Mousepad", true, PasteChord::shiftInsert},
        {"Xfce4-terminal", true, PasteChord::shiftInsert},
        // Nothing known of the target: the chord that pastes in fields and
        // terminals alike.
        {std::nullopt, false, PasteChord::shiftInsert, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.windowClass.value_or("(no class)"));
        platform.keystroke.chords.clear();
        platform.clipboard.selection.reset();
        platform.keystroke.withoutLatinV = row.withoutLatinV;
        platform.workspace.classesTold = row.classesTold;
        TargetApplication target = editor;
        target.windowClass = row.windowClass;
        platform.workspace.frontmost = target;

        service->paste(target, "the prompt");

        EXPECT_EQ(platform.keystroke.chords, std::vector<PasteChord>{row.chord});
        EXPECT_EQ(platform.clipboard.selection, row.chord == PasteChord::shiftInsert
                                                    ? std::optional<std::string>("the prompt")
                                                    : std::nullopt);
    }
}

// After the keys, the target's taking of the text is logged once, within the
// bound: a lost paste shows as keys sent and nothing read.
TEST_F(PasteServiceTest, TheTargetsReadingOfTheTextIsLoggedOnceWithinTheBound)
{
    struct Case {
        const char* name;
        std::function<void(test::FakeClipboard&)> reads;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"a reader the desktop does not name",
         [](test::FakeClipboard& clipboard) { clipboard.read(); },
         {"paste read after the keys"}},
        {"a clipboard manager, then the target, twice",
         [](test::FakeClipboard& clipboard) {
             clipboard.read(0x999);
             clipboard.read(editor.windowId);
             clipboard.read(editor.windowId);
         },
         {"paste read by target"}},
        {"only another program", [](test::FakeClipboard& clipboard) { clipboard.read(0x999); }, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        test::FakePlatform rowPlatform;
        rowPlatform.enableLogging();
        const auto rowService = PasteService::create();
        rowService->paste(editor, "text");
        rowPlatform.clipboard.read(editor.windowId); // while waiting: not the paste's
        rowPlatform.workspace.reportActivation(editor);
        row.reads(rowPlatform.clipboard);

        std::vector<std::string> lines = rowPlatform.logLines();
        lines.erase(lines.begin()); // the keys
        EXPECT_EQ(lines, row.logged);
    }

    platform.enableLogging();
    service->paste(editor, "text");
    platform.workspace.reportActivation(editor);
    platform.mainQueue.advance(PasteService::activationBound);
    platform.clipboard.read(editor.windowId);
    EXPECT_EQ(platform.logLines(), std::vector<std::string>{"paste keys sent: Ctrl+V to Editor"})
        << "a reading after the bound is the user's own paste";
}

// On Wayland only the program with the keyboard may set a selection: the
// panel, until it hides, which it does right after handing over the paste.
TEST_F(PasteServiceTest, ThePrimarySelectionIsSetBeforeTheWaitNotAfter)
{
    platform.workspace.classesTold = false;
    service->paste(editor, "the prompt");
    EXPECT_EQ(platform.clipboard.selection, "the prompt");
    EXPECT_EQ(platform.keystroke.pastes, 0);
    platform.workspace.reportActivation(editor);
    EXPECT_EQ(platform.keystroke.chords, std::vector<PasteChord>{PasteChord::shiftInsert});
}

} // namespace
} // namespace wordlark
