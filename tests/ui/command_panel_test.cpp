/*
 * Drives the real command panel with synthetic key events and checks what its widgets, its model
 * and a fake platform hold afterwards. The controller builds the window through a factory in the
 * fixture, which keeps a pointer to it so that tests can reach the widgets. Tests that need
 * prompts write them into a temporary folder before they show the panel. Keys act on the model
 * directly, while layout, focus and changes made in the model may need further turns of the event
 * loop, so those are awaited with spinUntil.
 */
#include "command_panel_controller.h"
#include "command_panel_model.h"
#include "command_panel_view.h"
#include "command_panel_window.h"
#include "command_text_field.h"
#include "desktop_tools.h"
#include "event_loop.h"
#include "fake_platform.h"
#include "field_text_field.h"
#include "message_label.h"
#include "preference_keys.h"
#include "preview_label.h"
#include "prompt_fields_view.h"
#include "prompt_list_view.h"

#include <QTest>
#include <gtest/gtest.h>

namespace wordlark {
namespace {

using test::spinUntil;

// Member order matters here: the controller is declared last, so the platform, the prompt folder
// and the window pointer exist before its factory runs, and they outlive it.
class CommandPanelTest : public ::testing::Test {
protected:
    // This body runs after the controller has been constructed, so the settings below are in place
    // for the first show but not during that construction.
    CommandPanelTest()
    {
        platform.enableLogging();
        platform.preferences.setString(PreferenceKeys::promptFolderPath, prompts.path().string());
        // The current layout cannot type ASCII, so showing the panel has a reason to switch to
        // "us", and closing it has "ru" to go back to.
        platform.inputSource.sources = {{.id = "ru", .asciiCapable = false},
                                        {.id = "us", .asciiCapable = true}};
        platform.inputSource.current = "ru";
    }

    void showPanel(const std::optional<TargetApplication>& target = std::nullopt)
    {
        // Shown and focused the test's way first: the window manager needs a
        // moment with a window shown again.
        ASSERT_TRUE(test::showAndActivate(window()));
        // The fake workspace is told by hand which window has the keyboard; here it is the panel
        // itself.
        platform.workspace.keyboardWindow = window().winId();
        controller.show(target);
        ASSERT_TRUE(spinUntil([&] { return view().field().hasFocus(); }));
    }

    QWidget& window() const { return *m_window->window(); }
    CommandPanelView& view() const { return m_window->view(); }

    test::FakePlatform platform;
    test::TemporaryFolder prompts;

private:
    // Not owned: the factory passes ownership to the controller. It must be declared before the
    // controller, because its own initializer would otherwise run after the factory and reset it
    // to null.
    CommandPanelWindow* m_window = nullptr;

protected:
    // The pointer is taken before the unique_ptr is returned, since the local one is empty after
    // the move.
    CommandPanelController controller{[this](CommandPanelModel& model) {
        auto window = std::make_unique<CommandPanelWindow>(model);
        m_window = window.get();
        return window;
    }};
};

// The panel is never shown here: the title, size and flags have to be right as soon as the
// controller has been built.
TEST_F(CommandPanelTest, IsOneFloatingToolWindowWithoutFrame)
{
    QWidget& window = this->window();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Wordlark"));
    EXPECT_EQ(window.size(), QSize(520, 120));
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The one-pixel edge in the palette's mid colour, all round, and only there;
// it follows the palette.
TEST_F(CommandPanelTest, AOnePixelFrameInTheMidColourSurroundsThePanel)
{
    prompts.write("report.md", "r");
    showPanel();
    QTest::keyClicks(&view().field(), QStringLiteral("re"));
    QTest::keyClick(&view().field(), Qt::Key_Tab);

    // Only Mid differs from the window's own palette, so in the second pass a frame drawn in a
    // fixed colour would fail.
    QPalette custom = window().palette();
    custom.setColor(QPalette::Mid, QColor(0xc0, 0x20, 0x90));
    for (const QPalette& palette : {window().palette(), custom}) {
        window().setPalette(palette);
        // Compared as 8-bit RGB, as the window is drawn.
        const QRgb mid = palette.color(QPalette::Mid).rgb();
        SCOPED_TRACE(palette.color(QPalette::Mid).name().toStdString());
        const QImage image = window().grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The preview of the one candidate makes the panel taller.
        ASSERT_EQ(image.size(), window().size());
        ASSERT_EQ(image.width(), 520);
        ASSERT_GT(image.height(), 120);
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        // Both loops include the corners. At a width of 520, x runs from 0 to 519.
        for (int x = 0; x <= right; ++x) {
            ASSERT_EQ(image.pixel(x, 0), mid) << "top, x " << x;
            ASSERT_EQ(image.pixel(x, bottom), mid) << "bottom, x " << x;
        }
        for (int y = 0; y <= bottom; ++y) {
            ASSERT_EQ(image.pixel(0, y), mid) << "left, y " << y;
            ASSERT_EQ(image.pixel(right, y), mid) << "right, y " << y;
        }
        // These points lie one pixel in from an edge, such as (518, bottom - 1) next to the right
        // and bottom ones, so a frame two pixels thick would fail.
        for (const QPoint inside :
             {QPoint(1, 1), QPoint(right - 1, bottom - 1), QPoint(1, 60), QPoint(260, bottom - 1)})
            EXPECT_NE(image.pixel(inside), mid) << inside.x() << "," << inside.y();
    }
}

TEST_F(CommandPanelTest, TypingWritesTheKeywordAndTabShowsTheCompletion)
{
    prompts.write("report.md", "r");
    prompts.write("reports.txt", "rs");
    showPanel();

    QTest::keyClicks(&view().field(), QStringLiteral("re"));
    // The keyword follows the keys as they are typed, while the message stays empty until Tab asks
    // for a completion.
    EXPECT_EQ(controller.model().keyword(), "re");
    EXPECT_EQ(controller.model().message(), "");

    // "report" and "reports" both match "re". Their longest common beginning is "report", so that
    // is filled in, with the cursor after its 6 letters, and both names are listed.
    QTest::keyClick(&view().field(), Qt::Key_Tab);
    EXPECT_EQ(view().field().text(), QStringLiteral("report"));
    EXPECT_EQ(view().field().cursorPosition(), 6);
    EXPECT_EQ(view().messageLabel().text(), QStringLiteral("2 commands: report  reports"));
}

// The results and the preview grow the panel while they show, each line cut
// to fit, and it shrinks back once the field no longer searches.
TEST_F(CommandPanelTest, ASearchListsTheMatchesWithAPreviewAndGrowsThePanel)
{
    // "alpha" is found in the name and text of the first prompt, but only in the text of the
    // second. The fourth line and the 400 x's are there to be cut off.
    prompts.write("alpha.md", "first alpha line\nsecond line\nthird line\nfourth line\n");
    prompts.write("beta.md", "alpha " + std::string(400, 'x') + "\nnext\n");
    showPanel();
    const int height = window().height();

    // The leading slash makes this a search instead of a keyword, and the capitals show that case
    // does not matter.
    QTest::keyClicks(&view().field(), QStringLiteral("/ALPHA"));
    // The first search reads the files on later turns of the main queue.
    ASSERT_TRUE(spinUntil([&] {
        platform.mainQueue.runPending();
        return view().listView().isVisible() && view().previewLabel().isVisible();
    }));
    // Awaited separately, because the window may take its new height only after the labels have
    // become visible.
    ASSERT_TRUE(spinUntil([&] { return window().height() > height; }));
    const QStringList rows = view().listView().visibleRowTexts();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringLiteral("alpha  first alpha line"));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("beta  alpha xxx")));
    // U+2026 is the ellipsis that marks a row cut to the panel's width.
    EXPECT_TRUE(rows[1].endsWith(QChar(0x2026)));
    // The file has four lines and the preview stops after three.
    EXPECT_EQ(view().previewLabel().visibleLines(),
              (QStringList{"first alpha line", "second line", "third line"}));

    // Down moves from row 0 to row 1 and the preview follows it: beta.md has two lines, the first
    // too long to fit.
    QTest::keyClick(&view().field(), Qt::Key_Down);
    EXPECT_EQ(controller.model().selectedIndex(), 1);
    const QStringList preview = view().previewLabel().visibleLines();
    ASSERT_EQ(preview.size(), 2);
    EXPECT_TRUE(preview[0].endsWith(QChar(0x2026)));

    // Select all and Backspace empty the field in one edit, slash included, which ends the search.
    view().field().selectAll();
    QTest::keyClick(&view().field(), Qt::Key_Backspace);
    EXPECT_TRUE(spinUntil([&] { return window().height() == height; }));
    EXPECT_FALSE(view().listView().isVisible());
}

// The fields take the keys inside the panel, which grows by them; the
// keyword stays, greyed, and comes back to the keys with the next show.
TEST_F(CommandPanelTest, FieldsTakeTheKeysInsideThePanelAndGrowIt)
{
    // The target the panel is opened for, as if this editor had been in front.
    const TargetApplication editor{.windowId = 0x400001, .processId = 0, .windowClass = "Editor"};
    prompts.write("mail.md", "Dear {{name}} on {{topic}}");
    showPanel(editor);
    const int height = window().height();

    QTest::keyClicks(&view().field(), QStringLiteral("mail"));
    QTest::keyClick(&view().field(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return view().fieldsView().isVisible(); }));
    EXPECT_TRUE(spinUntil([&] { return window().height() > height; }));
    EXPECT_FALSE(view().field().isEnabled());
    EXPECT_EQ(view().field().text(), QStringLiteral("mail"));
    // Fields are numbered in the order of the placeholders: 0 is name, 1 is topic, and an index
    // past the end gives null.
    FieldTextField* first = view().fieldsView().field(0);
    FieldTextField* second = view().fieldsView().field(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(view().fieldsView().field(2), nullptr);
    ASSERT_TRUE(spinUntil([&] { return first->hasFocus(); }));

    QTest::keyClicks(first, QStringLiteral("Ada"));
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClicks(second, QStringLiteral("maths"));
    // Going back to the first field must select its text, so that typing replaces "Ada" instead of
    // adding to it.
    QTest::keyClick(second, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(first->selectedText(), QStringLiteral("Ada")) << "a Tab into a field selects it";
    EXPECT_EQ(controller.model().fields(),
              (std::vector<CommandPanelModel::Field>{{"name", "Ada"}, {"topic", "maths"}}));
    EXPECT_TRUE(window().isActiveWindow());

    // Return is pressed in the first field, not the last, and still submits both values: "Dear
    // {{name}} on {{topic}}" becomes "Dear Ada on maths".
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(platform.clipboard.text, "Dear Ada on maths");
    EXPECT_TRUE(spinUntil([&] { return !window().isVisible(); }));

    // A new show starts over: the keyword field is enabled and empty, the fields are gone and the
    // height is back to the one measured before.
    showPanel(editor);
    EXPECT_TRUE(view().field().isEnabled());
    EXPECT_EQ(view().field().text(), QStringLiteral(""));
    EXPECT_TRUE(spinUntil([&] { return !view().fieldsView().isVisible(); }));
    EXPECT_TRUE(spinUntil([&] { return window().height() == height; }));
}

TEST_F(CommandPanelTest, EscapeInAFieldClosesThePanelWithoutPasting)
{
    const TargetApplication editor{.windowId = 0x400001, .processId = 0, .windowClass = "Editor"};
    prompts.write("mail.md", "Dear {{name}}");
    showPanel(editor);
    QTest::keyClicks(&view().field(), QStringLiteral("mail"));
    QTest::keyClick(&view().field(), Qt::Key_Return);
    // Looked up again on each turn, since the field may not exist until the panel has switched
    // over to the fields.
    FieldTextField* field = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        field = view().fieldsView().field(0);
        return field != nullptr && field->hasFocus();
    }));
    QTest::keyClicks(field, QStringLiteral("Ada"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return !window().isVisible(); }));
    // A finished prompt reaches the clipboard, so a count of zero writes shows that the typed
    // "Ada" went nowhere.
    EXPECT_EQ(platform.clipboard.writes, 0);
}

TEST_F(CommandPanelTest, AChangeFromTheModelIsShownOnTheNextTurn)
{
    showPanel();
    // The message is set behind the view's back, without a key event, so the label is awaited and
    // not read at once.
    controller.model().setMessage("No prompt found: x in /p");
    EXPECT_TRUE(spinUntil([&] {
        return view().messageLabel().text() == QStringLiteral("No prompt found: x in /p");
    }));
}

TEST_F(CommandPanelTest, TheMessageRowKeepsItsSpaceAndShowsAtMostThreeLines)
{
    showPanel();
    // No message is set yet, so this height is space held in reserve; a short message then need
    // not resize the panel.
    EXPECT_GE(view().messageLabel().height(), 42);

    // Sixty names of 12 or 13 characters with their spaces come to 770 characters, far more than
    // three lines of a 520 pixel wide panel can hold.
    std::string longMessage;
    for (int i = 0; i < 60; ++i)
        longMessage += "candidate" + std::to_string(i) + "  ";
    controller.model().setMessage(longMessage);
    ASSERT_TRUE(spinUntil([&] { return !view().messageLabel().text().isEmpty(); }));
    const QStringList lines = view().messageLabel().visibleLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
}

// Finishing ("exit" and Return) and cancelling (Escape) both put the
// keyboard layout back first, then take the panel away.
TEST_F(CommandPanelTest, FinishAndCancelRestoreTheLayoutThenHide)
{
    bool visibleWhenRestored = false;
    // Each call overwrites the flag, so after the key it tells whether the panel was still visible
    // at the last selection, the one that restores "ru".
    platform.inputSource.onSelect = [&](const std::string&) {
        visibleWhenRestored = window().isVisible();
    };
    for (const auto key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(QTest::toString(key));
        showPanel();
        ASSERT_EQ(platform.inputSource.current, "us");
        // Forgets the switch to "us" made by the show, so that only the restoring selection is
        // counted below.
        platform.inputSource.selections.clear();
        // Set for both keys, though only Return acts on it; Escape has to cancel whatever the
        // keyword says.
        controller.model().setKeyword("exit");

        QTest::keyClick(&view().field(), key);

        EXPECT_EQ(platform.inputSource.selections, std::vector<std::string>{"ru"});
        EXPECT_TRUE(visibleWhenRestored);
        EXPECT_FALSE(window().isVisible());
        EXPECT_EQ(platform.logLines().back(), "input source restored");
    }
}

// Closing the window directly, with no key pressed, must put the layout back just as Escape does.
TEST_F(CommandPanelTest, ACloseFromOutsideIsTheDismissal)
{
    showPanel();
    ASSERT_EQ(platform.inputSource.current, "us");
    window().close();
    EXPECT_EQ(platform.inputSource.current, "ru");
    EXPECT_FALSE(window().isVisible());
}

TEST_F(CommandPanelTest, EscapeWithoutCancelActionDoesNothing)
{
    showPanel();
    // An empty callback must be tolerated: the key has nothing to call, and the panel does not
    // hide by itself.
    controller.model().setOnCancelled(nullptr);
    QTest::keyClick(&view().field(), Qt::Key_Escape);
    EXPECT_TRUE(window().isVisible());
}

TEST_F(CommandPanelTest, SwitchingTurnedOffWhileShownRestoresNothing)
{
    showPanel();
    // The layout was already switched to "us" by the show. With the preference now off, Escape
    // still hides the panel but selects no layout, so the setting counts at closing time too.
    platform.preferences.setBool(PreferenceKeys::switchToRomanInputSource, false);
    platform.inputSource.selections.clear();
    QTest::keyClick(&view().field(), Qt::Key_Escape);
    EXPECT_TRUE(platform.inputSource.selections.empty());
    EXPECT_FALSE(window().isVisible());
}

} // namespace
} // namespace wordlark
