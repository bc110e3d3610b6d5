/*
 * Tests AppController against a fake platform, so that windows, keyboard, clipboard, hot key and
 * time are all under the test's control. launch() creates a controller with window factories and
 * finishes its start. A test then reports activations, presses the hot key or sends a command, and
 * looks at the panel's model, the log and the answer. Window calls and input source changes go
 * into one shared journal, which makes their order checkable. Where work is put off, the test
 * moves it on itself, through the main queue or the workspace.
 */
#include "app_controller.h"
#include "command_panel_model.h"
#include "fake_platform.h"
#include "paste_service.h"
#include "preference_keys.h"
#include "prompt_reader.h"
#include "shortcut_store.h"
#include "target_application_printer.h"
#include "temporary_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using Lines = std::vector<std::string>;

const TargetApplication editor{.windowId = 0x400001, .processId = 11, .windowClass = "Editor"};
const TargetApplication browser{.windowId = 0x500001, .processId = 22, .windowClass = "Browser"};
// With no class there is nothing to recognise as Wordlark's own, so this window has to count as a
// target.
const TargetApplication unnamed{.windowId = 0x600001, .processId = 0, .windowClass = {}};
const TargetApplication ownPanel{.windowId = 0x700001, .processId = 33, .windowClass = "Wordlark"};
// Wayland names windows by their launcher entry, with no process.
const TargetApplication ownWaylandPanel{.windowId = 7, .processId = 0, .windowClass = "wordlark"};

// A window that writes what is done to it into a shared journal, and gets
// the keyboard as soon as it is in front.
class JournalWindow final : public AppWindow {
public:
    // Both references point to members of the fixture. Controllers, which own these windows, are
    // locals of a test body and so are gone before the fixture is.
    JournalWindow(Lines& journal, test::FakeWorkspace& workspace)
        : m_journal(journal), m_workspace(workspace)
    {
    }
    void centreOnPointerScreen() override { m_journal.push_back("centre"); }
    void bringToFront() override
    {
        m_journal.push_back("front");
        // The keyboard moves at once, with no event in between, so code that runs right after
        // bringToFront() already sees this window holding it.
        m_workspace.keyboardWindow = windowId();
    }
    void hide() override
    {
        m_journal.push_back("hide");
        // 0 stands for no window holding the keyboard.
        m_workspace.keyboardWindow = 0;
    }
    std::uint64_t windowId() override { return 0x4400001; }
    // The callback is dropped, so nothing is reported through the window when the keyboard moves.
    void setOnKeyboardChange(std::function<void()>) override {}

private:
    Lines& m_journal;
    test::FakeWorkspace& m_workspace;
};

class AppControllerTest : public testing::Test {
protected:
    AppControllerTest()
    {
        platform.enableLogging();
        // The current source cannot type ASCII and another one can, so showing the panel has a
        // switch to make, seen as "select us" in the journal.
        platform.inputSource.sources = {{.id = "ru", .asciiCapable = false},
                                        {.id = "us", .asciiCapable = true}};
        platform.inputSource.current = "ru";
        // Writing to the same journal as the windows is what lets a test check that a layout
        // changes before or after a window call.
        platform.inputSource.onSelect = [this](const std::string& id) {
            journal.push_back("select " + id);
        };
        // A folder with a prompt: the panel has nothing to say when it opens.
        platform.preferences.setString(PreferenceKeys::promptFolderPath, prompts.path().string());
        prompts.write("hello.md", "Hello");
    }

    // Set up the fake workspace before calling this: the window in front is read while the launch
    // finishes.
    std::shared_ptr<AppController> launch()
    {
        auto made = AppController::create({
            .commandPanel =
                [this](CommandPanelModel& model) {
                    // Runs at the first show, not at launch, so a null panelModel means that no
                    // panel was built yet. The pointer is borrowed and is not reset when a
                    // controller goes away.
                    panelModel = &model;
                    ++panelsBuilt;
                    return std::make_unique<JournalWindow>(journal, platform.workspace);
                },
            .settings =
                [this] { return std::make_unique<JournalWindow>(journal, platform.workspace); },
        });
        made->applicationDidFinishLaunching();
        return made;
    }

    // The target the panel's model was handed at its last show.
    std::optional<TargetApplication> panelTarget() const
    {
        // Gives nothing both when there is no panel and when the panel has no target. Tests that
        // need to tell these apart look at panelModel first.
        return panelModel == nullptr ? std::nullopt : panelModel->targetApplication();
    }

    // Neither AppController::create nor ShortcutStore is handed this object, yet both are expected
    // to act on it. It must therefore exist before either is used.
    test::FakePlatform platform;
    test::TemporaryFolder prompts;
    Lines journal;
    CommandPanelModel* panelModel = nullptr;
    int panelsBuilt = 0;
};

TEST_F(AppControllerTest, TheTargetIsTheLastWindowActivatedThatIsNotWordlarksOwn)
{
    struct Case {
        const char* name;
        std::optional<TargetApplication> frontAtLaunch;
        std::vector<TargetApplication> activations;
        std::optional<TargetApplication> target;
    };
    const Case cases[] = {
        {"nothing in front at launch", std::nullopt, {}, std::nullopt},
        {"Wordlark in front at launch", ownPanel, {}, std::nullopt},
        {"the window in front at launch", editor, {}, editor},
        {"a later activation", editor, {browser}, browser},
        {"Wordlark's own activation is ignored", editor, {browser, ownPanel}, browser},
        {"so is its own Wayland activation", editor, {browser, ownWaylandPanel}, browser},
        {"a window without a class counts", editor, {unnamed}, unnamed},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set before the launch, so that each row starts a new controller that knows only its own
        // window.
        platform.workspace.frontmost = row.frontAtLaunch;
        const auto controller = launch();
        for (const auto& application : row.activations)
            platform.workspace.reportActivation(application);
        // Checked twice: first what the controller remembers, then, after the show, what it passed
        // on to the panel. For browser followed by Wordlark's own panel, both must still be the
        // browser.
        EXPECT_EQ(controller->targetApplication(), row.target);

        controller->showCommandPanel();
        EXPECT_EQ(panelTarget(), row.target);
    }
}

TEST_F(AppControllerTest, WithoutActivationReportsTheWindowHoldingTheKeyboardAtShowIsTheTarget)
{
    // Without a window manager no activation is reported, so the controller has to ask for the
    // window in front when it shows the panel. The editor seen at launch must give way to the
    // browser.
    platform.workspace.windowManagerRunning = false;
    platform.workspace.frontmost = editor;
    const auto controller = launch();
    platform.workspace.frontmost = browser;
    controller->showCommandPanel();
    EXPECT_EQ(panelTarget(), browser);

    // The panel itself holding the keyboard changes nothing.
    platform.workspace.frontmost = ownPanel;
    controller->showCommandPanel();
    EXPECT_EQ(panelTarget(), browser);
}

// A desktop that tells the window in front only a moment after start (KWin
// runs Wordlark's script late): a panel shown before would know no target.
TEST_F(AppControllerTest, APressBeforeTheWorkspaceIsReadyShowsThePanelOnceItIs)
{
    platform.workspace.ready = false;
    const auto controller = launch();
    controller->showCommandPanel();
    controller->showCommandPanel();
    // The panel is not even built while the workspace is not ready, and the log line waits as
    // well.
    EXPECT_EQ(panelModel, nullptr);
    EXPECT_EQ(std::ranges::count(platform.logLines(), "show command panel"), 0);

    // Naming the window in front and becoming ready happen together, so the waiting show already
    // finds its target. Two presses before this still lead to one show, as the three journal
    // entries prove.
    platform.workspace.becomeReady(editor);
    EXPECT_EQ(panelTarget(), editor);
    EXPECT_EQ(journal, (Lines{"centre", "front", "select us"})) << "shown once";

    // Ready, a press shows at once.
    controller->showCommandPanel();
    // The show that waited was logged once when it ran; this press adds the second line.
    EXPECT_EQ(std::ranges::count(platform.logLines(), "show command panel"), 2);

    // A controller gone before the workspace is ready shows nothing.
    platform.workspace.ready = false;
    // A weak pointer lets the test see whether the waiting show keeps the controller alive. It
    // must not, or expired() would be false below.
    std::weak_ptr<AppController> gone;
    {
        const auto early = launch();
        early->showCommandPanel();
        gone = early;
    }
    // The pointer still refers to the first controller's panel. Clearing it means that anything
    // but null afterwards comes from a newly built one.
    panelModel = nullptr;
    platform.workspace.becomeReady(browser);
    EXPECT_TRUE(gone.expired());
    EXPECT_EQ(panelModel, nullptr);
}

TEST_F(AppControllerTest, ShowStartsAfreshThenPlacesThenSwitchesAndDismissalRestoresThenHides)
{
    platform.workspace.frontmost = editor;
    const auto controller = launch();
    controller->showCommandPanel();
    ASSERT_NE(panelModel, nullptr);
    // The layout is switched only after the window is in front.
    EXPECT_EQ(journal, (Lines{"centre", "front", "select us"}));

    // Leave a keyword and a message behind, so that the next show has something to clear.
    panelModel->setKeyword("draft");
    panelModel->setMessage("No prompt found: draft in /p");
    journal.clear();
    controller->showCommandPanel();
    EXPECT_EQ(panelModel->keyword(), "");
    EXPECT_EQ(panelModel->message(), "");
    EXPECT_EQ(panelsBuilt, 1) << "the panel is built once and shown again";

    // Escape and "exit" go the same way: the layout back, then away.
    for (const auto& dismiss : std::vector<std::function<void()>>{
             [&] { panelModel->onCancelled()(); },
             [&] {
                 panelModel->setKeyword("exit");
                 panelModel->run();
             },
         }) {
        // Put back before each round, so that every show has a layout to switch away from and
        // every dismissal one to restore.
        platform.inputSource.current = "ru";
        controller->showCommandPanel();
        // Cleared after the show, which leaves only the entries made by the dismissal. The layout
        // must return before the window hides.
        journal.clear();
        dismiss();
        EXPECT_EQ(journal, (Lines{"select ru", "hide"}));
    }
    const Lines lines = platform.logLines();
    // The last five lines belong to the second round, the one that typed "exit": the show and the
    // switch, then the command and the restoring.
    EXPECT_EQ(Lines(lines.end() - 5, lines.end()),
              (Lines{"show command panel", "input source switched to roman", "run command: exit",
                     "command exit", "input source restored"}));
}

TEST_F(AppControllerTest, APanelWithoutWindowShowsNothingAndSwitchesNothing)
{
    // With empty factories the controller has no windows to show, but both requests must still be
    // logged. No layout may be switched, as there is no panel to type in.
    auto controller = AppController::create({.commandPanel = {}, .settings = {}});
    controller->applicationDidFinishLaunching();
    // Lines up to here come from the launch; only those added afterwards are compared.
    const std::size_t launched = platform.logLines().size();
    controller->showCommandPanel();
    controller->showSettings();
    EXPECT_TRUE(platform.inputSource.selections.empty());
    const Lines lines = platform.logLines();
    EXPECT_EQ(Lines(lines.begin() + static_cast<long>(launched), lines.end()),
              (Lines{"show command panel", "show settings"}));
}

TEST_F(AppControllerTest, TheSettingsWindowIsBuiltOnceAndCentredOnEveryShow)
{
    const auto controller = launch();
    controller->showSettings();
    // The same address after a second show proves the window was kept, while the journal shows
    // that it was centred and brought forward both times.
    const AppWindow* first = controller->settingsWindow();
    controller->showSettings();
    EXPECT_EQ(controller->settingsWindow(), first);
    EXPECT_EQ(journal, (Lines{"centre", "front", "centre", "front"}));
}

TEST_F(AppControllerTest, TheHotKeyOpensThePanelAndFollowsEveryShortcutChange)
{
    const auto controller = launch();
    ASSERT_EQ(platform.hotKey.registered().size(), 1u);
    // A press only queues the work; the panel appears when the main queue runs.
    platform.hotKey.press();
    platform.mainQueue.runPending();
    EXPECT_EQ(panelsBuilt, 1);

    // One registration before and one after: the old combination has to be given up when the new
    // one is taken. The change is logged before the registration.
    ShortcutStore().setShortcut({40, 0x1200, "Ctrl + Shift + K"});
    ASSERT_EQ(platform.hotKey.registered().size(), 1u);
    EXPECT_EQ(platform.hotKey.registered().begin()->second.keyCode, 40u);
    const Lines lines = platform.logLines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"shortcut changed: Ctrl + Shift + K", "register shortcut: Ctrl + Shift + K"}));
}

// A shortcut edited in the settings file moves the hot key once the edit is
// complete; a recording, which writes the same keys, moves it once only; an
// edit the recorder would refuse falls back to the default and says why.
TEST_F(AppControllerTest, AShortcutEditedByHandMovesTheHotKeyAndAnUnusableOneFallsBack)
{
    const auto controller = launch();
    const auto registrations = [&] {
        // Calls that start with "unregister" do not match, so this counts only new registrations.
        return std::count_if(platform.hotKey.calls().begin(), platform.hotKey.calls().end(),
                             [](const std::string& call) { return call.starts_with("register"); });
    };
    ShortcutStore().setShortcut({40, 0x1200, "Ctrl + Shift + K"});
    platform.mainQueue.runPending();
    // One from the launch and one from the recording. Running the queue gives the notice about the
    // changed settings its turn, and that must not register the same shortcut again.
    EXPECT_EQ(registrations(), 2);

    // Two separate writes before the queue runs stand for one edit and must lead to a single new
    // registration, from 2 to 3. The modifiers are still those recorded above.
    platform.preferences.setInteger(PreferenceKeys::shortcutKeyCode, 0x7A);
    platform.preferences.setString(PreferenceKeys::shortcutName, "Ctrl + Shift + F1");
    platform.mainQueue.runPending();
    EXPECT_EQ(registrations(), 3);
    EXPECT_EQ(platform.hotKey.registered().begin()->second.keyCode, 0x7Au);

    // Without a modifier the stored shortcut cannot be used, so the key code goes back to 35, that
    // of the default Super + Alt + P.
    platform.preferences.setInteger(PreferenceKeys::shortcutModifiers, 0);
    platform.mainQueue.runPending();
    EXPECT_EQ(platform.hotKey.registered().begin()->second.keyCode, 35u);
    const Lines lines = platform.logLines();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"stored shortcut unusable: no modifier key in shortcutModifiers=0; using "
                     "Super + Alt + P",
                     "register shortcut: Super + Alt + P"}));
}

TEST_F(AppControllerTest, ARefusedHotKeyReachesTheControllerWithItsReason)
{
    // The refusal has to be in place before the launch, since that is when the hot key is first
    // registered.
    platform.hotKey.refusal = HotKeyRefusal::heldByAnotherProgram;
    const auto controller = launch();
    EXPECT_EQ(controller->hotKeyRefusal(), HotKeyRefusal::heldByAnotherProgram);
    EXPECT_EQ(platform.logLines().back(),
              "register shortcut failed: Super + Alt + P (held by another program)");

    // Recording a free combination clears it.
    platform.hotKey.refusal.reset();
    // Recording leads to a new attempt at once, without running the queue. When it succeeds, the
    // earlier reason must no longer be reported.
    ShortcutStore().setShortcut({40, 0x1200, "Ctrl + Shift + K"});
    EXPECT_FALSE(controller->hotKeyRefusal());
}

TEST_F(AppControllerTest, APressAfterTheControllerIsGoneDoesNothing)
{
    auto controller = launch();
    platform.hotKey.press();
    // The press is still waiting in the queue when the controller goes. Running it afterwards must
    // neither build a panel nor touch the controller.
    controller.reset();
    platform.mainQueue.runPending();
    EXPECT_EQ(panelsBuilt, 0);
}

// --- the command line: --paste and --new ----------------------------------

// What a command of the command line was answered.
struct Answer {
    // Counting the calls shows both an answer that has not come yet (0) and one given twice.
    int count = 0;
    bool succeeded = false;
    std::string message;
};

// The callback keeps a reference, so the Answer must live until the last reply can arrive.
AppController::CommandReply recordInto(Answer& answer)
{
    return [&answer](bool succeeded, const std::string& message) {
        ++answer.count;
        answer.succeeded = succeeded;
        answer.message = message;
    };
}

TEST_F(AppControllerTest, PasteFromTheCommandLineGoesToTheWindowInFrontAndAnswersAfterTheKeys)
{
    // The date varies from run to run, so the check below only looks at how the text ends, from
    // the colon on.
    prompts.write("mail.md", "Sent {{date}}: {{clipboard}}\n");
    platform.workspace.frontmost = browser;
    const auto controller = launch();
    // The command runs while another window is in front than the one
    // activated last, and before any report of it.
    platform.workspace.frontmost = editor;
    // Holds the activation of the target back until catchUp() is called, which opens a gap between
    // filling the clipboard and sending the keys.
    platform.workspace.catchUpAtOnce = false;
    platform.clipboard.text = "from the clipboard";

    Answer answer;
    // The spaces around the keyword are trimmed: the log says "mail" and the answer names mail.md.
    controller->pasteFromCommandLine(" mail ", recordInto(answer));

    EXPECT_EQ(answer.count, 0) << "not before the keys";
    ASSERT_TRUE(platform.clipboard.text);
    // The finished text is already on the clipboard while the keys still wait. The old clipboard
    // text was read into the prompt before it was replaced.
    EXPECT_TRUE(platform.clipboard.text->ends_with(": from the clipboard\n"))
        << *platform.clipboard.text;
    // The target answers now, so the keys are sent, and only then is the command answered.
    platform.workspace.catchUp();
    EXPECT_EQ(platform.keystroke.pastes, 1);
    EXPECT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.message, "Pasted: mail.md");
    EXPECT_EQ(panelsBuilt, 0) << "no panel for a prompt without fields";
    const Lines lines = platform.logLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "paste command: mail"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "run succeeded: mail"), lines.end());
}

TEST_F(AppControllerTest, APasteFromTheCommandLineThatFailsSaysWhy)
{
    struct Case {
        const char* name;
        std::optional<TargetApplication> front;
        std::string keyword;
        bool trusted;
        std::string message;
    };
    const std::string targetMessage = "Could not find target application. Open Wordlark from the "
                                      "app you want to paste into.";
    // Each row spoils one condition and leaves the others good. "../hello" is refused although
    // hello.md exists, and a blank keyword gets its own message instead of a failed search.
    const Case cases[] = {
        {"unknown keyword", editor, "absent", true,
         "No prompt found: absent in " + prompts.path().string()},
        {"invalid keyword", editor, "../hello", true, "Invalid keyword."},
        {"blank keyword", editor, "  ", true, "Enter a keyword."},
        {"nothing in front", std::nullopt, "hello", true, targetMessage},
        {"not allowed to type", editor, "hello", false,
         "Accessibility permission is required to paste automatically."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        platform.workspace.frontmost = row.front;
        // The front window and the permission are set before each launch, so every row has a
        // controller of its own that starts under these conditions.
        platform.accessibility.trusted = row.trusted;
        const auto controller = launch();
        Answer answer;
        controller->pasteFromCommandLine(row.keyword, recordInto(answer));
        EXPECT_EQ(answer.count, 1);
        EXPECT_FALSE(answer.succeeded);
        EXPECT_EQ(answer.message, row.message);
    }
    // Checked over all the rows together: a paste that cannot go ahead leaves the user's clipboard
    // alone, even when the prompt was found and only the permission was lacking.
    EXPECT_EQ(platform.clipboard.writes, 0);
    EXPECT_EQ(platform.keystroke.pastes, 0);
}

TEST_F(AppControllerTest, ADroppedPasteFromTheCommandLineIsAFailure)
{
    platform.workspace.frontmost = editor;
    const auto controller = launch();
    // The target is never reported as active in this test, so the paste can only end by running
    // out of time.
    platform.workspace.catchUpAtOnce = false;
    Answer answer;
    controller->pasteFromCommandLine("hello", recordInto(answer));
    // Moves the clock by the full time a paste waits for its target. The paste is then given up
    // with a failure, but the text stays on the clipboard, as the message says.
    platform.mainQueue.advance(PasteService::activationBound);
    EXPECT_EQ(answer.count, 1);
    EXPECT_FALSE(answer.succeeded);
    EXPECT_EQ(answer.message,
              "Not pasted (target did not answer): hello.md is on the clipboard to paste by hand.");
}

TEST_F(AppControllerTest, APromptWithFieldsFromTheCommandLineOpensThePanelWithThem)
{
    // Only {{name}} becomes a field to fill in; {{clipboard}} is replaced without asking.
    prompts.write("mail.md", "Dear {{name}}, {{clipboard}}");
    platform.workspace.frontmost = editor;
    const auto controller = launch();

    Answer answer;
    controller->pasteFromCommandLine("mail", recordInto(answer));

    // The answer comes as soon as the panel is shown and counts as a success, so the command does
    // not wait for the user to fill in the fields.
    EXPECT_EQ(answer.count, 1);
    EXPECT_TRUE(answer.succeeded);
    EXPECT_EQ(answer.message,
              "The panel asks for the fields of mail: fill them in, then press Return to paste.");
    ASSERT_NE(panelModel, nullptr);
    EXPECT_EQ(panelModel->keyword(), "mail");
    EXPECT_EQ(panelModel->fields(), (std::vector<CommandPanelModel::Field>{{"name", ""}}));
    EXPECT_EQ(panelTarget(), editor);
    EXPECT_EQ(platform.workspace.keyboardWindow, 0x4400001u) << "the panel is in front";
    EXPECT_EQ(platform.clipboard.writes, 0);

    // The clipboard is filled only now, after the command was answered. That "clip" ends up in the
    // text shows it is read when the prompt runs, not when the panel opens.
    panelModel->editField(0, "Ada");
    platform.clipboard.text = "clip";
    panelModel->run();
    EXPECT_EQ(platform.clipboard.text, "Dear Ada, clip");
}

TEST_F(AppControllerTest, NewSavesTheClipboardAndRefusesWhatItMayNot)
{
    // One controller serves all the rows, and files saved by one row are still there for the next.
    const auto controller = launch();
    struct Case {
        const char* name;
        std::optional<std::string> clipboard;
        std::string keyword;
        bool succeeded;
        std::string message;
    };
    const std::string folder = prompts.path().string();
    // The first row also needs the folder "notes", which does not exist yet. An absent text and an
    // empty one get the same answer, and the last row is a single byte over the limit.
    const Case cases[] = {
        {"saved", "Text\r\n", "notes/new one", true, "Saved: " + folder + "/notes/new one.md"},
        {"never over a prompt", "Other", "hello", false,
         "A prompt named hello exists already: " + folder + "/hello.md"},
        {"invalid keyword", "Text", "a/../b", false, "Invalid keyword."},
        {"no text", std::nullopt, "fresh", false, "The clipboard holds no text."},
        {"empty text", "", "fresh", false, "The clipboard holds no text."},
        {"too large", std::string(PromptReader::sizeLimit + 1, 'a'), "fresh", false,
         "The clipboard's text is larger than a prompt may be (4 MiB)."},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        platform.clipboard.text = row.clipboard;
        Answer answer;
        controller->savePromptFromClipboard(row.keyword, recordInto(answer));
        EXPECT_EQ(answer.count, 1);
        EXPECT_EQ(answer.succeeded, row.succeeded);
        EXPECT_EQ(answer.message, row.message);
    }
    // The text is saved byte for byte, with its carriage return kept. The refused save left
    // hello.md unchanged, and none of the three refused "fresh" rows left a file behind.
    EXPECT_EQ(test::readFile(prompts.path() / "notes/new one.md"), "Text\r\n");
    EXPECT_EQ(test::readFile(prompts.path() / "hello.md"), "Hello");
    EXPECT_FALSE(std::filesystem::exists(prompts.path() / "fresh.md"));
}

// On Wayland a program sets the clipboard only with the serial of a key
// pressed in one of its windows, and reads it only while one of them holds
// the keyboard: the paste waits in the panel for Return, the saving takes
// the keyboard for a moment and gives it back.
TEST_F(AppControllerTest, WhereTheClipboardNeedsTheKeyboardThePanelTakesIt)
{
    prompts.write("mail.md", "From {{clipboard}}");
    // Makes the fake clipboard behave as on Wayland; without it the paste below would go straight
    // to the editor, as this prompt has no fields.
    platform.clipboard.keyboardNeeded = true;
    platform.workspace.frontmost = editor;
    const auto controller = launch();

    Answer pasted;
    controller->pasteFromCommandLine("mail", recordInto(pasted));
    // Answered with success although nothing is pasted yet: the command's part is done once the
    // panel shows the prompt, and no clipboard write has happened.
    EXPECT_EQ(pasted.count, 1);
    EXPECT_TRUE(pasted.succeeded);
    EXPECT_EQ(pasted.message, "The panel shows mail: press Return to paste it.");
    ASSERT_NE(panelModel, nullptr);
    EXPECT_EQ(panelModel->keyword(), "mail");
    EXPECT_EQ(panelModel->message(), "Press Return to paste mail.md.");
    EXPECT_EQ(panelTarget(), editor);
    EXPECT_EQ(platform.clipboard.writes, 0);
    // Changed while the panel waits, so the result shows that the prompt is filled in at Return.
    platform.clipboard.text = "the clipboard";
    panelModel->run();
    EXPECT_EQ(platform.clipboard.text, "From the clipboard");
    EXPECT_EQ(journal.back(), "hide");

    platform.clipboard.text = "saved text";
    Answer saved;
    // The keyboard is taken and given back within this call, so the answer is already there when
    // it returns.
    controller->savePromptFromClipboard("fresh", recordInto(saved));
    EXPECT_EQ(saved.count, 1);
    EXPECT_TRUE(saved.succeeded) << saved.message;
    EXPECT_EQ(test::readFile(prompts.path() / "fresh.md"), "saved text");
    EXPECT_EQ(journal.back(), "hide");
    // The keyboard goes back to the window the command ran in.
    EXPECT_EQ(platform.workspace.activationRequests.back(), editor);
}

} // namespace
} // namespace wordlark
