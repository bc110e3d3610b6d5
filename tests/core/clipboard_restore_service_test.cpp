/*
 * Drives a paste over fake ports and checks when the user's own clipboard comes back once a prompt
 * has taken its place. Road holds the fakes and the paste service and turns each outside event,
 * such as the panel opening, the owner answering or the target reading, into one call. Each table
 * row plays such calls in its own order on a fresh Road, and one test body then compares what was
 * offered, what was logged and how often the clipboard was read. The order of the calls is what
 * the rows test: the same events in another order can mean that nothing is given back. Two plain
 * tests at the end cover the log line of a read and the default of the switch.
 */
#include "clipboard_restore_service.h"
#include "clipboard_service.h"
#include "fake_platform.h"
#include "paste_service.h"
#include "preference_keys.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace wordlark {
namespace {

using Lines = std::vector<std::string>;

// The paste goes to this window, and its windowId is also what the fake clipboard is told when the
// target reads. A read under another id does not count as the target's.
const TargetApplication editor{.windowId = 0x400001, .processId = 100, .windowClass = "Editor"};
constexpr std::uint64_t clipboardManager = 0x700001;
// Two formats, so that giving back is seen to keep more than the text. The image needs its
// explicit length of 10: it ends in two zero bytes, and a string built from the bare literal would
// stop at the first of them, after 8 bytes.
const ClipboardSnapshot userClipboard{{"text/plain", "copied by the user"},
                                      {"image/png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)}};

// The road a paste takes, from the panel opening to the target reading the
// prompt, on fakes of the ports.
class Road {
public:
    // The body runs after both members exist, so the switch is turned on after the paste service
    // was created. Rows that need it off set the preference again in their steps.
    Road()
    {
        platform.enableLogging();
        platform.preferences.setBool(PreferenceKeys::restoreClipboard, true);
        platform.workspace.frontmost = editor;
        // The same words as the text/plain entry of userClipboard, put there as another program's
        // copy and not as Wordlark's.
        platform.clipboard.copyElsewhere("copied by the user");
    }

    // Only starts the read. The contents arrive with ownerAnswers(), so a row can place a paste
    // between the two or leave the answer out.
    void openPanel() { pasteService->clipboardRestore().takeSnapshot(); }
    void ownerAnswers() { platform.clipboardSnapshot.answer(userClipboard); }
    // Return: the prompt goes on the clipboard and the keys to the target,
    // which is in front.
    void paste(const std::string& text)
    {
        // The copy comes first because the keys make the target read whatever the clipboard holds
        // at that moment.
        ClipboardService().copy(text);
        pasteService->paste(editor, text);
    }
    // The target reads the prompt, and the event loop turns.
    void targetReads()
    {
        // The read only reports. What follows from it runs on the queue, so without the second
        // step a row would see nothing given back yet.
        platform.clipboard.read(editor.windowId);
        platform.mainQueue.runPending();
    }
    void boundPasses()
    {
        // Moves the fake clock by the whole bound and then runs what has come due, so no test
        // waits in real time.
        platform.mainQueue.advance(PasteService::activationBound);
        platform.mainQueue.runPending();
    }
    // What the log says of the clipboard's giving back, its reading aside.
    Lines restoreLog() const
    {
        // Drops lines such as "clipboard read for giving back: 2 formats, 28 bytes", which tell of
        // a read that went well. A failed read logs "clipboard could not be read for giving back",
        // which does not start with the dropped words and stays in the result.
        Lines lines;
        for (const auto& line : platform.logLines())
            if (line.starts_with("clipboard") && !line.starts_with("clipboard read for"))
                lines.push_back(line);
        return lines;
    }

    // Declared before the paste service, since members are built in this order and destroyed in
    // reverse: the fakes are there when create() runs and outlive the road's own hold on the
    // service.
    test::FakePlatform platform;
    std::shared_ptr<PasteService> pasteService = PasteService::create();
};

// One row of the table: the steps to play and everything that must be seen afterwards. A row that
// leaves out the last member expects exactly one read.
struct RestoreCase {
    const char* name;
    std::function<void(Road&)> steps;
    // What was offered as the clipboard, in order.
    std::vector<ClipboardSnapshot> offered;
    // The whole of restoreLog() in order, so an extra line fails a row as much as a lacking one.
    Lines log;
    // How many times the clipboard was read.
    int reads = 1;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RestoreCase. A failing row is then shown by its name.
void PrintTo(const RestoreCase& row, std::ostream* out)
{
    *out << row.name;
}

class ClipboardRestoreTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(ClipboardRestoreTest, GivesBackOnlyWhatIsStillTheUsers)
{
    const RestoreCase& row = GetParam();
    // A new Road for each row, so no snapshot, log line or preference carries over from the row
    // before.
    Road road;
    row.steps(road);
    EXPECT_EQ(road.platform.clipboardSnapshot.offered, row.offered);
    EXPECT_EQ(road.restoreLog(), row.log);
    EXPECT_EQ(road.platform.clipboardSnapshot.reads, row.reads);
}

// The name of a row becomes part of the test's name, so it must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClipboardRestoreTest,
    ::testing::Values(
        // The read is reported while the clipboard serves it: the clipboard
        // changes hands on the next turn of the event loop, not during it.
        RestoreCase{"afterTheTargetReadThePrompt",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("prompt");
                        road.platform.clipboard.read(editor.windowId);
                        // Checked between the read and the turn of the loop: the offer must not
                        // have been made inside the read itself.
                        EXPECT_TRUE(road.platform.clipboardSnapshot.offered.empty());
                        road.platform.mainQueue.runPending();
                    },
                    {userClipboard},
                    {"clipboard given back"}},
        // A clipboard manager's reading is not the target's.
        RestoreCase{"atTheBoundWhenOnlyAnotherProgramRead",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("prompt");
                        road.platform.clipboard.read(clipboardManager);
                        road.platform.mainQueue.runPending();
                        // The manager's read and a full turn of the loop leave the prompt in
                        // place; only the bound, passed next, brings the user's clipboard back.
                        EXPECT_TRUE(road.platform.clipboardSnapshot.offered.empty());
                        road.boundPasses();
                    },
                    {userClipboard},
                    {"clipboard given back"}},
        RestoreCase{"nothingWhenTheUserCopiedMeanwhile",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("prompt");
                        // The copy comes before both events that could trigger a giving back.
                        // Neither the target's read nor the bound may then overwrite it, and the
                        // two together log a single line.
                        road.platform.clipboard.copyElsewhere("copied after the paste");
                        road.targetReads();
                        road.boundPasses();
                    },
                    {},
                    {"clipboard not given back: another program took it"}},
        RestoreCase{"nothingWhenTheReadHadNotFinished",
                    [](Road& road) {
                        road.openPanel();
                        // Pasted before the owner answered. The answer that comes next is too
                        // late, although it still arrives before the target reads.
                        road.paste("prompt");
                        road.ownerAnswers();
                        road.targetReads();
                        road.boundPasses();
                    },
                    {},
                    {"clipboard not given back: reading it had not finished"}},
        RestoreCase{"nothingWhenTheOwnerDidNotAnswer",
                    [](Road& road) {
                        road.openPanel();
                        // The failure is logged once, when it happens. The paste that follows adds
                        // no second line about having nothing to give back.
                        road.platform.clipboardSnapshot.fail();
                        road.paste("prompt");
                        road.targetReads();
                    },
                    {},
                    {"clipboard could not be read for giving back"}},
        // The first paste's read is reported, but a newer paste comes before
        // the event loop turns: its prompt stays until its own target read it.
        RestoreCase{"aNewerPasteIsNeverOverwritten",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("first");
                        road.platform.clipboard.read(editor.windowId);
                        road.paste("second");
                        // Runs what the first read had queued. By now the clipboard holds
                        // "second", so that task must leave it alone, and the one offer comes from
                        // targetReads() below.
                        road.platform.mainQueue.runPending();
                        EXPECT_TRUE(road.platform.clipboardSnapshot.offered.empty());
                        road.targetReads();
                    },
                    {userClipboard},
                    {"clipboard given back"}},
        // A paste dropped leaves its prompt on the clipboard to paste by
        // hand; the user's clipboard, read before it, comes back after the
        // next paste without being read again.
        RestoreCase{"aDroppedPasteKeepsTheUsersClipboardForTheNext",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        // The target does not come to the front while this is false, so the paste
                        // waits until the bound drops it.
                        road.platform.workspace.catchUpAtOnce = false;
                        road.paste("dropped");
                        road.platform.mainQueue.advance(PasteService::activationBound);
                        road.platform.mainQueue.runPending();
                        EXPECT_TRUE(road.platform.clipboardSnapshot.offered.empty());
                        road.platform.workspace.catchUpAtOnce = true;
                        // Opened with the dropped prompt still on the clipboard. The row expects
                        // one read in all, so this opening must keep the earlier snapshot and not
                        // take "dropped" for the user's copy.
                        road.openPanel();
                        road.paste("pasted");
                        road.targetReads();
                    },
                    {userClipboard},
                    {"clipboard given back"}},
        RestoreCase{"theClipboardGivenBackComesBackAfterTheNextPasteToo",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("first");
                        road.targetReads();
                        // The clipboard now holds what was given back, which is already known. The
                        // snapshot serves again: two offers from one read.
                        road.openPanel();
                        road.paste("second");
                        road.targetReads();
                    },
                    {userClipboard, userClipboard},
                    {"clipboard given back", "clipboard given back"}},
        // A newer copy is read afresh when the panel opens.
        RestoreCase{"aNewCopyIsReadWhenThePanelOpens",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("first");
                        road.targetReads();
                        // Another program's copy makes the old snapshot stale, which is why this
                        // row alone expects 2 reads.
                        road.platform.clipboard.copyElsewhere("newer");
                        road.openPanel();
                        road.platform.clipboardSnapshot.answer({{"text/plain", "newer"}});
                        road.paste("second");
                        road.targetReads();
                    },
                    {userClipboard, {{"text/plain", "newer"}}},
                    {"clipboard given back", "clipboard given back"},
                    2},
        RestoreCase{"switchedOffReadsAndGivesBackNothing",
                    [](Road& road) {
                        // Switched off before the panel opens, so there is no snapshot, no offer
                        // and no log line, and the read count stays 0.
                        road.platform.preferences.setBool(PreferenceKeys::restoreClipboard, false);
                        road.openPanel();
                        road.paste("prompt");
                        road.targetReads();
                        road.boundPasses();
                    },
                    {},
                    {},
                    0},
        // Read while on, then a paste while off: what was read is no longer
        // the user's clipboard when the switch comes back on.
        RestoreCase{"aSnapshotFromBeforeTheSwitchWentOffIsNeverGivenBack",
                    [](Road& road) {
                        road.openPanel();
                        road.ownerAnswers();
                        road.paste("first");
                        road.targetReads();
                        road.platform.preferences.setBool(PreferenceKeys::restoreClipboard, false);
                        road.platform.clipboard.copyElsewhere("copied while off");
                        road.openPanel();
                        road.paste("second");
                        road.targetReads();
                        road.platform.preferences.setBool(PreferenceKeys::restoreClipboard, true);
                        // The switch is on again, but the clipboard holds the prompt "second". It
                        // is not read as the user's, so the count stays at 1, and the third paste
                        // gives back neither it nor the first snapshot.
                        road.openPanel();
                        road.paste("third");
                        road.targetReads();
                    },
                    {userClipboard},
                    {"clipboard given back"}},
        RestoreCase{"switchedOnWhereTheDesktopCannotReadsAndGivesBackNothing",
                    [](Road& road) {
                        // A reason set here stands for a desktop that cannot do it. The reason
                        // ends up in the log line once, and no read is tried.
                        road.platform.clipboardSnapshot.reason = "not here";
                        road.openPanel();
                        road.paste("prompt");
                        road.targetReads();
                        road.boundPasses();
                    },
                    {},
                    {"clipboard not given back: not here"},
                    0}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return info.param.name; });

TEST(ClipboardRestoreLogTest, TheReadSaysHowMuchItHolds)
{
    Road road;
    road.openPanel();
    road.ownerAnswers();
    // The size is the sum over the formats: 18 bytes of text and 10 of image make 28. The whole
    // log is compared, so opening the panel and the answer write just this one line.
    EXPECT_EQ(road.platform.logLines(),
              Lines{"clipboard read for giving back: 2 formats, 28 bytes"});
}

// Nothing is set before the first check, so it sees the default. The second shows that isEnabled()
// follows the preference at each call.
TEST(ClipboardRestoreSwitchTest, IsOffByDefault)
{
    test::FakePlatform platform;
    EXPECT_FALSE(ClipboardRestoreService::isEnabled());
    platform.preferences.setBool(PreferenceKeys::restoreClipboard, true);
    EXPECT_TRUE(ClipboardRestoreService::isEnabled());
}

} // namespace
} // namespace wordlark
