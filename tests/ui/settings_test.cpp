/*
 * Tests the settings window through its real widgets, which are found by object name, clicked or
 * read, while the effects are checked in the fakes behind the ports. SettingsTest builds its
 * controller on first use, so a test can prepare the fakes before the window reads them; tests
 * that need other arguments or a second window make a controller of their own. Derived fixtures
 * add a temporary configuration folder or put the X11 keyboard and the Qt queue in place of fakes.
 * Where an effect may arrive on a later turn of the event loop, tests wait with spinUntil. Layout
 * is measured again after changes of font, note or message.
 */
#include "about_panel.h"
#include "app_delegate.h"
#include "app_logger.h"
#include "autostart_store.h"
#include "command_panel_model.h"
#include "desktop_tools.h"
#include "elided_label.h"
#include "event_loop.h"
#include "fake_platform.h"
#include "hot_key_service.h"
#include "preference_keys.h"
#include "prompt_run_service.h"
#include "qt_display.h"
#include "qt_main_queue.h"
#include "scoped_environment.h"
#include "settings_view.h"
#include "settings_window_controller.h"
#include "shortcut_recorder_model.h"
#include "shortcut_store.h"
#include "temporary_folder.h"
#include "window_title_bar_view.h"
#include "x11_hot_key.h"
#include "x11_key_monitor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace wordlark {
namespace {

using test::runTool;
using test::spinUntil;

// Compared exactly with the palette of a label: orange marks a refusal, a failure or a running
// recording, green marks allowed access.
const QColor orange(0xff, 0x95, 0x00);
const QColor green(0x34, 0xc7, 0x59);

// Finds a descendant at any depth by type and object name. It throws instead of returning null, so
// a renamed or missing widget ends the test with its name in the report rather than with a crash
// at the first use.
template <typename Widget> Widget& child(QWidget& parent, const char* name)
{
    auto* widget = parent.findChild<Widget*>(QLatin1String(name));
    if (widget == nullptr)
        throw std::runtime_error(std::string("no widget ") + name);
    return *widget;
}

// Reads the role a QLabel paints its text with, so it sees a colour set through the palette.
QColor textColour(const QWidget& widget)
{
    return widget.palette().color(QPalette::WindowText);
}

// Counts lines equal to the whole text, not lines that contain it; 0 when there is none.
long count(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

// The application font at a point size for one test; the old font afterwards.
class ScopedApplicationFont {
public:
    explicit ScopedApplicationFont(int pointSize) : m_previous(QApplication::font())
    {
        // A changed copy keeps family and weight, so the size is the one thing that differs.
        QFont font = m_previous;
        font.setPointSize(pointSize);
        QApplication::setFont(font);
    }
    ~ScopedApplicationFont() { QApplication::setFont(m_previous); }
    // A copy would put the old font back a second time, perhaps over a font set in between.
    ScopedApplicationFont(const ScopedApplicationFont&) = delete;
    ScopedApplicationFont& operator=(const ScopedApplicationFont&) = delete;

private:
    QFont m_previous;
};

// Every label, button and check box shown lies wholly inside the window and
// is at least as large as its text needs.
void expectEveryControlInside(QWidget& window)
{
    // Counted so that the check cannot pass by finding nothing to look at.
    int controls = 0;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // isVisibleTo leaves out hidden notes and messages, whose geometry means nothing, yet
        // accepts a control whose window is not shown itself. Plain containers fall through the
        // type tests and are skipped too.
        if (!widget->isVisibleTo(&window) || !(qobject_cast<QLabel*>(widget) != nullptr ||
                                               qobject_cast<QAbstractButton*>(widget) != nullptr ||
                                               dynamic_cast<ElidedLabel*>(widget) != nullptr))
            continue;
        ++controls;
        // Controls sit in nested parents, so their origin is mapped to window coordinates first.
        // In a window 560 wide, a button at x 500 that is 80 wide reaches to 579 and fails,
        // although it may fit its own parent.
        const QRect inWindow(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        const std::string name = widget->objectName().isEmpty()
                                     ? widget->metaObject()->className()
                                     : widget->objectName().toStdString();
        EXPECT_TRUE(window.rect().contains(inWindow))
            << name << " at " << inWindow.x() << "," << inWindow.y() << " " << inWindow.width()
            << "x" << inWindow.height() << " outside " << window.width() << "x" << window.height();
        const QSize needed = widget->minimumSizeHint();
        // A wrapped label needs more height the narrower it is, so its need is asked for at the
        // width it really got. The other controls must reach their minimum hint in both
        // directions.
        if (widget->hasHeightForWidth()) {
            EXPECT_GE(widget->height(), widget->heightForWidth(widget->width())) << name;
        } else {
            EXPECT_GE(widget->height(), needed.height()) << name;
            EXPECT_GE(widget->width(), needed.width()) << name;
        }
    }
    // A lower bound, not the exact number: notes, messages and an own title bar change how many
    // controls are shown.
    EXPECT_GE(controls, 10) << "the controls were not found";
}

// Notes every key press Qt hands to any of this program's widgets.
class KeyPressSpy final : public QObject {
public:
    // A filter on the application object sees the events of all objects in its thread before their
    // receivers do, so no window has to be named.
    KeyPressSpy() { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyPressSpy() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Asks only whether the key came at all. One press can be noted several times, since Qt offers
    // a press that a widget ignores to its parent as well.
    bool sawKey(int key) const
    {
        return std::find(m_keys.begin(), m_keys.end(), key) != m_keys.end();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt delivers a key to the native window object before the widget; the widget test keeps
        // that first delivery out.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            m_keys.push_back(static_cast<QKeyEvent*>(event)->key());
        // False lets the event travel on; true would swallow the key and change what is being
        // watched.
        return false;
    }

private:
    std::vector<int> m_keys;
};

// The settings window on fakes of every port, except where a test needs the
// real keyboard: then the X11 hot key and key monitor and the Qt main queue.
class SettingsTest : public ::testing::Test {
protected:
    // This and the helpers below all go through controller(), so the first call to one of them
    // builds the window. Fakes that the window reads while it is built must be set before that.
    QWidget& window() { return *controller().window(); }
    SettingsView& view() { return controller().view(); }
    QLabel& label(const char* name) { return child<QLabel>(view(), name); }
    QPushButton& button(const char* name) { return child<QPushButton>(view(), name); }
    QCheckBox& toggle(const char* name) { return child<QCheckBox>(view(), name); }
    // The full path, even when the label shows a shortened one.
    QString folderText() { return child<ElidedLabel>(view(), "promptFolderLabel").text(); }

    // Builds the controller once and returns the same one afterwards. In place of a folder dialog
    // it gets a function that counts its runs and returns chooserAnswer. That is read at the
    // click, so a test may set the answer after the window exists.
    SettingsWindowController& controller()
    {
        if (!m_controller) {
            m_controller = std::make_unique<SettingsWindowController>(
                [this](QWidget*) -> std::optional<QString> {
                    ++chooserRuns;
                    return chooserAnswer;
                });
        }
        return *m_controller;
    }

    // Types keys into the focused window with a real keyboard.
    static void press(const std::string& keys) { runTool({"xdotool", "key", keys}); }

    // Declared before m_controller and therefore destroyed after it: the controller never outlives
    // the fakes.
    test::FakePlatform platform;
    // No value stands for a cancelled dialog.
    std::optional<QString> chooserAnswer;
    int chooserRuns = 0;

private:
    std::unique_ptr<SettingsWindowController> m_controller;
};

TEST_F(SettingsTest, IsAFixedSizeWindowWithOnlyACloseButton)
{
    EXPECT_EQ(window().windowTitle(), QStringLiteral("Wordlark Settings"));
    // Lower bounds, since a larger font may need more room.
    EXPECT_GE(window().width(), 560);
    EXPECT_GE(window().height(), 390);
    // Equal minimum and maximum sizes leave nothing to resize.
    EXPECT_EQ(window().minimumSize(), window().maximumSize());
    EXPECT_EQ(window().size(), window().minimumSize());
    const Qt::WindowFlags flags = window().windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

// Where nothing else draws a title bar, the window draws its own: the window's
// title, following it, and a close button that closes the window like the
// desktop's would. The controls still fit, and Tab still starts at About.
TEST_F(SettingsTest, AnOwnTitleBarNamesTheWindowAndClosesIt)
{
    using TitleBar = SettingsWindowController::TitleBar;
    for (const TitleBar titleBar : {TitleBar::desktops, TitleBar::own}) {
        const bool own = titleBar == TitleBar::own;
        SCOPED_TRACE(own ? "own title bar" : "the desktop's");
        // The chooser may be empty because this test never clicks the choose button.
        SettingsWindowController settings({}, nullptr, titleBar);
        QWidget& shown = *settings.window();
        EXPECT_EQ(shown.windowFlags().testFlag(Qt::FramelessWindowHint), own);
        // By name and type: the view has no meta-object of its own.
        auto* bar = dynamic_cast<WindowTitleBarView*>(shown.findChild<QWidget*>("titleBar"));
        // An assertion that ends the test, because bar is dereferenced below in the own title bar
        // round.
        ASSERT_EQ(bar != nullptr, own);
        ASSERT_TRUE(test::showAndActivate(shown));
        QCoreApplication::processEvents();
        expectEveryControlInside(shown);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), "aboutButton");
        if (!own)
            continue;
        EXPECT_EQ(bar->title().text(), QStringLiteral("Wordlark Settings"));
        // QRect's bottom is the last row inside: a bar 30 high at y 0 ends at 29, and a view right
        // under it starts at 30.
        EXPECT_LE(bar->geometry().bottom(), settings.view().geometry().top());
        // Renamed after the bar was built, so a title copied once at the start would fail here.
        shown.setWindowTitle(QStringLiteral("Renamed"));
        EXPECT_EQ(bar->title().text(), QStringLiteral("Renamed"));
        bar->closeButton().click();
        EXPECT_FALSE(shown.isVisible());
    }
}

TEST_F(SettingsTest, EveryControlFitsAtTheDefaultAndALargeFont)
{
    for (const std::optional<int> pointSize : {std::optional<int>(), std::optional<int>(14)}) {
        SCOPED_TRACE(pointSize ? std::to_string(*pointSize) + " pt" : "default font");
        // Declared before settings, so the font is in force while the window is built, and the
        // window is gone before the old font returns at the end of the round.
        std::optional<ScopedApplicationFont> font;
        if (pointSize)
            font.emplace(*pointSize);
        SettingsWindowController settings;
        QWidget& shown = *settings.window();
        shown.show();
        ASSERT_TRUE(spinUntil([&] { return shown.windowHandle()->isExposed(); }));
        // Exposure alone does not mean the layout has settled; pending resize and layout events
        // are handled before sizes are read.
        QCoreApplication::processEvents();
        EXPECT_GE(shown.width(), 560);
        EXPECT_GE(shown.height(), 390);
        EXPECT_EQ(shown.minimumSize(), shown.maximumSize());
        expectEveryControlInside(shown);
    }
}

// The desktop's font changes while the window is open: it grows, and comes
// back to its old size with the old font.
TEST_F(SettingsTest, TheWindowFollowsAFontChangeWhileItIsOpen)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    QCoreApplication::processEvents();
    // The reference for the way back; taken after the pending events, or it could be a size from
    // before the layout settled.
    const QSize before = window().size();
    {
        // The end of this block restores the old font and so makes the second change.
        ScopedApplicationFont font(14);
        // Only growth is asked for, because the exact height depends on the fonts installed. The
        // wait is needed as the window may resize on a later turn.
        ASSERT_TRUE(spinUntil([&] { return window().height() > before.height(); }))
            << window().height();
        expectEveryControlInside(window());
        EXPECT_EQ(window().minimumSize(), window().maximumSize());
    }
    // Exact equality, so that a window which stays a few pixels larger after each font change is
    // caught.
    EXPECT_TRUE(spinUntil([&] { return window().size() == before; }))
        << window().width() << "x" << window().height();
    expectEveryControlInside(window());
}

// Tab walks the controls top to bottom from the first one, which has the
// focus when the window opens.
TEST_F(SettingsTest, TabWalksTheControlsTopToBottom)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName().toStdString(), "aboutButton");

    QStringList order;
    // The focus chain is a ring that also holds hidden widgets and ones Tab skips. The walk
    // therefore ends when it meets the window again, and the condition keeps only visible widgets
    // whose policy has the Tab bit.
    for (QWidget* widget = window().nextInFocusChain(); widget != &window();
         widget = widget->nextInFocusChain())
        if (widget->isVisibleTo(&window()) && (widget->focusPolicy() & Qt::TabFocus) != 0)
            order << widget->objectName();
    // Compared as one string, so a failure prints the whole order rather than the first
    // difference.
    EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(),
              "aboutButton chooseButton recordButton checkButton romanInputToggle fillInToggle "
              "restoreClipboardToggle loggingToggle openLogButton clearLogButton "
              "startAtLoginToggle");
}

TEST_F(SettingsTest, FirstOpeningShowsTheDefaultsAndWritesNothing)
{
    ASSERT_TRUE(test::showAndActivate(window()));

    EXPECT_EQ(folderText(),
              QString::fromStdString((platform.home().path() / "Documents/prompts").string()));
    EXPECT_FALSE(toggle("loggingToggle").isChecked());
    EXPECT_TRUE(toggle("romanInputToggle").isChecked());
    EXPECT_TRUE(toggle("fillInToggle").isChecked());
    EXPECT_FALSE(toggle("restoreClipboardToggle").isChecked());
    EXPECT_EQ(label("shortcutLabel").text(), QStringLiteral("Super + Alt + P"));
    EXPECT_NE(textColour(label("shortcutLabel")), orange);
    // The row has three looks: orange, plain and dimmed. At rest it must be neither of the first
    // two.
    EXPECT_NE(textColour(label("shortcutLabel")), view().palette().color(QPalette::WindowText))
        << "the shortcut name is dimmed";
    EXPECT_EQ(button("recordButton").text(), QStringLiteral("Record"));
    EXPECT_EQ(label("accessibilityLabel").text(), QStringLiteral("Allowed"));
    EXPECT_EQ(textColour(label("accessibilityLabel")), green);
    // One entry, false: opening the window asks for the state once without prompting the user.
    EXPECT_EQ(platform.accessibility.prompts, std::vector<bool>{false});

    // The defaults seen above come from the absence of a value. romanInputToggle is checked, for
    // instance, while its key does not exist; storing defaults on opening would freeze them for
    // this user.
    for (const auto key :
         {PreferenceKeys::promptFolderPath, PreferenceKeys::loggingEnabled,
          PreferenceKeys::switchToRomanInputSource, PreferenceKeys::shortcutKeyCode,
          PreferenceKeys::shortcutModifiers, PreferenceKeys::shortcutName,
          PreferenceKeys::fillInFields, PreferenceKeys::restoreClipboard})
        EXPECT_FALSE(platform.preferences.contains(key)) << key;
}

// Where nothing can switch the input source (GNOME), the row says why and
// the window still holds every control; elsewhere the row is the toggle alone.
TEST_F(SettingsTest, TheInputRowSaysWhyTheSwitchCannotWorkHere)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    // The fake gives no reason yet, so there is nothing to say and the note takes no room.
    EXPECT_FALSE(label("romanInputNote").isVisible());
    window().close();

    // Set before the second controller is built, so the new window finds the reason from its
    // start.
    platform.inputSource.reason =
        "GNOME offers programs no way to switch the input source: the panel keeps the one in use.";
    SettingsWindowController settings;
    ASSERT_TRUE(test::showAndActivate(*settings.window()));
    // Looked up in the new view; label() would return the note of the fixture's own, closed
    // window.
    QLabel& note = child<QLabel>(settings.view(), "romanInputNote");
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.text().toStdString(), platform.inputSource.reason);
    QCoreApplication::processEvents();
    expectEveryControlInside(*settings.window());
}

// Where the desktop lets no program without the keyboard set the clipboard
// (GNOME), the switch stays off, cannot be turned on, and says why, even
// with the setting stored as on.
TEST_F(SettingsTest, TheClipboardSwitchSaysWhyItCannotWorkHereAndStaysOff)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    // Stores the setting as on through the first window, which is what the second one must then
    // override.
    toggle("restoreClipboardToggle").click();
    EXPECT_TRUE(platform.preferences.boolValue(PreferenceKeys::restoreClipboard));
    EXPECT_TRUE(toggle("restoreClipboardToggle").isChecked());
    EXPECT_FALSE(label("restoreClipboardNote").isVisible());
    window().close();

    platform.clipboardSnapshot.reason = "GNOME lets only the program with the keyboard set the "
                                        "clipboard: Wordlark cannot give it back.";
    SettingsWindowController settings;
    ASSERT_TRUE(test::showAndActivate(*settings.window()));
    auto& clipboardToggle = child<QCheckBox>(settings.view(), "restoreClipboardToggle");
    // The stored value is still true from the click above. The reason wins over it, so the box is
    // off as well as disabled and does not promise something that cannot happen.
    EXPECT_FALSE(clipboardToggle.isChecked());
    EXPECT_FALSE(clipboardToggle.isEnabled());
    QLabel& note = child<QLabel>(settings.view(), "restoreClipboardNote");
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.text().toStdString(), platform.clipboardSnapshot.reason);
    QCoreApplication::processEvents();
    expectEveryControlInside(*settings.window());
}

TEST_F(SettingsTest, CheckAsksWithThePromptAndShowsTheAnswer)
{
    // Set before window() is first called, which is when the controller is built.
    platform.accessibility.trusted = false;
    platform.accessibility.adviceText = "Log out and back in.";
    ASSERT_TRUE(test::showAndActivate(window()));
    EXPECT_EQ(label("accessibilityLabel").text(), QStringLiteral("Not allowed"));
    EXPECT_EQ(textColour(label("accessibilityLabel")), orange);
    EXPECT_TRUE(label("accessibilityAdvice").isVisible());
    EXPECT_EQ(label("accessibilityAdvice").text(), QStringLiteral("Log out and back in."));

    // Granted meanwhile: shown only once the user checks again.
    platform.accessibility.trusted = true;
    // No event tells the window of the grant, so the old answer stays until the click.
    EXPECT_EQ(label("accessibilityLabel").text(), QStringLiteral("Not allowed"));
    button("checkButton").click();
    EXPECT_EQ(label("accessibilityLabel").text(), QStringLiteral("Allowed"));
    EXPECT_EQ(textColour(label("accessibilityLabel")), green);
    EXPECT_FALSE(label("accessibilityAdvice").isVisible());
    // False came from opening, true from the button: only a deliberate check may prompt.
    EXPECT_EQ(platform.accessibility.prompts, (std::vector<bool>{false, true}));
}

TEST_F(SettingsTest, AChosenFolderIsStoredShownAndUsedByTheNextCompletionAndRun)
{
    test::TemporaryFolder chosen;
    chosen.write("greeting.md", "Hello there");
    platform.workspace.frontmost = TargetApplication{7, 0, std::nullopt};
    // Made before the folder is chosen, so completion and run must look the folder up when they
    // are called. A folder remembered from construction would find no greeting.md.
    CommandPanelModel model;
    model.setTargetApplication(platform.workspace.frontmost);

    chooserAnswer = QString::fromStdString(chosen.path().string());
    button("chooseButton").click();

    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(platform.preferences.stringValue(PreferenceKeys::promptFolderPath),
              chosen.path().string());
    EXPECT_EQ(folderText(), *chooserAnswer);

    // "gr" begins the name of the only file, greeting.md, so completion yields "greeting" without
    // the extension, and run puts that file's content on the clipboard.
    model.setKeyword("gr");
    model.complete();
    EXPECT_EQ(model.keyword(), "greeting");
    model.run();
    EXPECT_EQ(platform.clipboard.text, "Hello there");
}

TEST_F(SettingsTest, CancellingTheChooserChangesNothing)
{
    platform.preferences.setString(PreferenceKeys::promptFolderPath, "/srv/prompts");
    chooserAnswer.reset();
    button("chooseButton").click();
    // The button did ask, so the unchanged path is due to the cancelled answer and not to a click
    // that went nowhere.
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(platform.preferences.stringValue(PreferenceKeys::promptFolderPath), "/srv/prompts");
    EXPECT_EQ(folderText(), QStringLiteral("/srv/prompts"));
}

TEST_F(SettingsTest, ValuesWrittenElsewhereShowAtOnce)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    // These writes go straight to the preferences, past the view.
    platform.preferences.setString(PreferenceKeys::promptFolderPath, "/srv/prompts");
    platform.preferences.setBool(PreferenceKeys::loggingEnabled, true);
    platform.preferences.setBool(PreferenceKeys::switchToRomanInputSource, false);
    platform.preferences.setBool(PreferenceKeys::fillInFields, false);

    // No event loop turn lies between writing and reading, so the view must update within the
    // write itself. A queued update would fail here.
    EXPECT_EQ(folderText(), QStringLiteral("/srv/prompts"));
    EXPECT_TRUE(toggle("loggingToggle").isChecked());
    EXPECT_FALSE(toggle("romanInputToggle").isChecked());
    EXPECT_FALSE(toggle("fillInToggle").isChecked());

    // The empty text counts as nothing stored.
    platform.preferences.setString(PreferenceKeys::promptFolderPath, "");
    EXPECT_EQ(folderText(),
              QString::fromStdString((platform.home().path() / "Documents/prompts").string()));
}

TEST_F(SettingsTest, ALongFolderPathIsShortenedInTheMiddle)
{
    // 222 characters in all, 200 of them in the middle part, which is too wide for the window and
    // has to give way.
    const std::string path = "/home/someone/" + std::string(200, 'x') + "/prompts";
    platform.preferences.setString(PreferenceKeys::promptFolderPath, path);
    ASSERT_TRUE(test::showAndActivate(window()));
    const QString visible = child<ElidedLabel>(view(), "promptFolderLabel").visibleText();
    EXPECT_TRUE(visible.startsWith(QStringLiteral("/home/"))) << visible.toStdString();
    EXPECT_TRUE(visible.endsWith(QStringLiteral("/prompts"))) << visible.toStdString();
    // U+2026 is the single ellipsis character, not three dots.
    EXPECT_TRUE(visible.contains(QChar(0x2026)));
    // Shortening touches only what is painted; text() keeps the whole path.
    EXPECT_EQ(folderText(), QString::fromStdString(path));
}

TEST_F(SettingsTest, TogglesWriteTheirKeys)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    toggle("romanInputToggle").click();
    // Presence is checked separately, because a key that was never written could read as false
    // too.
    EXPECT_EQ(platform.preferences.contains(PreferenceKeys::switchToRomanInputSource), true);
    EXPECT_FALSE(platform.preferences.boolValue(PreferenceKeys::switchToRomanInputSource));
    // The default is on, so the first click stores false and this one stores true. The key stays:
    // going back to the default value does not remove it.
    toggle("romanInputToggle").click();
    EXPECT_TRUE(platform.preferences.boolValue(PreferenceKeys::switchToRomanInputSource));
    EXPECT_TRUE(toggle("romanInputToggle").isChecked());
    toggle("fillInToggle").click();
    EXPECT_TRUE(platform.preferences.contains(PreferenceKeys::fillInFields));
    EXPECT_FALSE(platform.preferences.boolValue(PreferenceKeys::fillInFields));
    // The run service reads the same setting, so the click takes effect there without the window
    // passing it on.
    EXPECT_FALSE(PromptRunService::fillsInFields());
    // A toggle writes its own key alone; the one not clicked leaves none.
    EXPECT_FALSE(platform.preferences.contains(PreferenceKeys::loggingEnabled));
}

// "logging enabled" opens the records of a switched-on log, "logging
// disabled" closes them; nothing after it until logging is on again.
TEST_F(SettingsTest, SwitchingLoggingWritesItsFirstAndLastRecords)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    QCheckBox& logging = toggle("loggingToggle");

    logging.click();
    EXPECT_TRUE(platform.preferences.boolValue(PreferenceKeys::loggingEnabled));
    EXPECT_EQ(platform.logLines(), std::vector<std::string>{"logging enabled"});

    AppLogger::shared().log("working");
    logging.click();
    EXPECT_FALSE(platform.preferences.boolValue(PreferenceKeys::loggingEnabled));
    // Sent while logging is off, it must leave no line, so the list still ends with "logging
    // disabled".
    AppLogger::shared().log("after");
    EXPECT_EQ(platform.logLines(),
              (std::vector<std::string>{"logging enabled", "working", "logging disabled"}));
    EXPECT_FALSE(logging.isChecked());
}

TEST_F(SettingsTest, OpenAndClearLogWorkWhileLoggingIsOff)
{
    const auto log = AppLogger::shared().logFilePath();
    button("openLogButton").click();
    EXPECT_EQ(platform.fileOpener.opened, std::vector<std::string>{log.string()});
    // Nothing has been logged, so opening must leave an empty file behind for the opener to show.
    ASSERT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::file_size(log), 0U);

    // The stream is a temporary: it is flushed and closed at the end of this statement. A named
    // stream could write its buffer after the click and undo the clearing.
    std::ofstream(log) << "2025-01-31T14:05:09Z old\n";
    button("clearLogButton").click();
    // Clearing empties the file but does not delete it.
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(std::filesystem::file_size(log), 0U);
    EXPECT_FALSE(platform.preferences.contains(PreferenceKeys::loggingEnabled));
}

TEST_F(SettingsTest, AboutTextWithAndWithoutAVersion)
{
    EXPECT_EQ(AboutPanel::informativeText(QStringLiteral("1.4.2")),
              QStringLiteral("Version 1.4.2\n\nWordlark pastes prompt files by keyword."));
    EXPECT_EQ(AboutPanel::versionText(QString()), QStringLiteral("Development"));
    EXPECT_EQ(AboutPanel::versionText(QStringLiteral("1.4.2")), QStringLiteral("1.4.2"));
    // Joins the two steps: an empty version becomes "Development", which the sentence then takes
    // like a number.
    EXPECT_EQ(AboutPanel::informativeText(AboutPanel::versionText(QString())),
              QStringLiteral("Version Development\n\nWordlark pastes prompt files by keyword."));

    // The box has no parent to delete it, so the unique_ptr owns it.
    const std::unique_ptr<QMessageBox> box(AboutPanel::makeBox(nullptr, QStringLiteral("1.4.2")));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Wordlark"));
    EXPECT_EQ(box->text(), QStringLiteral("Wordlark"));
    EXPECT_EQ(box->informativeText(),
              QStringLiteral("Version 1.4.2\n\nWordlark pastes prompt files by keyword."));
    // Ends the test on a wrong count, before front() is used on the list.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), QStringLiteral("OK"));
}

// The button runs the box modally with the built version; OK ends it.
TEST_F(SettingsTest, AboutButtonRunsTheBoxUntilOk)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    QString seen;
    // The click below blocks in the box's own event loop, so the test can only act from inside
    // that loop. A timer keeps firing there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up at the first tick; returning leaves the timer running for another
        // try 10 ms later.
        if (box == nullptr || !box->isVisible())
            return;
        // Stopped before the click, so no further tick can find the box while it is closing.
        poll.stop();
        // Read before OK is clicked, while the box is sure to exist.
        seen = box->informativeText();
        box->buttons().front()->click();
    });
    poll.start(10);
    button("aboutButton").click(); // returns once the box is dismissed
    // The expected text is made by the same function from the version the build defines, so a new
    // version needs no change here.
    EXPECT_EQ(seen, AboutPanel::informativeText(QStringLiteral(WORDLARK_TEST_VERSION)));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SettingsTest, RecordTurnsTheRowOrangeAndCancelPutsItBack)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    button("recordButton").click();
    ASSERT_TRUE(spinUntil([&] { return label("shortcutLabel").text() == "Press shortcut..."; }));
    EXPECT_EQ(textColour(label("shortcutLabel")), orange);
    EXPECT_EQ(button("recordButton").text(), QStringLiteral("Cancel"));
    // Exactly one monitor while recording and none after the cancel below. One left behind would
    // go on receiving keys after the recording.
    EXPECT_EQ(platform.keyMonitor.monitorCount(), 1U);

    button("recordButton").click();
    ASSERT_TRUE(spinUntil([&] { return label("shortcutLabel").text() == "Super + Alt + P"; }));
    EXPECT_NE(textColour(label("shortcutLabel")), orange);
    EXPECT_EQ(button("recordButton").text(), QStringLiteral("Record"));
    EXPECT_TRUE(platform.keyMonitor.monitorCount() == 0u);
    // A cancelled recording stores nothing, so the row falls back to the default name.
    EXPECT_FALSE(platform.preferences.contains(PreferenceKeys::shortcutKeyCode));
}

TEST_F(SettingsTest, AKeyThatCannotBeStoredIsNamedAndRecordingGoesOn)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    button("recordButton").click();
    // Print, Pause or a media key: no position to store.
    EXPECT_FALSE(platform.keyMonitor.keyDown({std::nullopt, ModifierFlag::command, std::nullopt}));
    // Without a key code there is nothing to store, although a modifier was held. The message
    // replaces the prompt and the row stays orange.
    ASSERT_TRUE(spinUntil(
        [&] { return label("shortcutLabel").text() == "Key not supported: press another"; }));
    EXPECT_EQ(textColour(label("shortcutLabel")), orange);
    EXPECT_TRUE(view().shortcutRecorder().isRecording());

    EXPECT_FALSE(platform.keyMonitor.keyDown({35, 0, "p"})); // no modifier yet
    // Key code 35 could be stored, but it came without a modifier. Recording goes on, and the row
    // returns from the error message to its first prompt.
    ASSERT_TRUE(spinUntil([&] { return label("shortcutLabel").text() == "Press shortcut..."; }));
}

// What became of the shortcut shows in its row: a refusal as a sentence,
// until a combination the desktop takes is registered.
TEST_F(SettingsTest, ARefusedShortcutIsShownAsUnavailableUntilAnotherOneWorks)
{
    const auto hotKey = HotKeyService::create();
    platform.hotKey.refusal = HotKeyRefusal::heldByAnotherProgram;
    // Registered before the window exists, so the window must read the current outcome when it is
    // built. The row is checked below without waiting; listening for later changes alone would
    // leave it wrong.
    hotKey->registerShortcut(ShortcutStore().shortcut());
    SettingsWindowController settings({}, hotKey.get());
    QLabel& row = child<QLabel>(*settings.window(), "shortcutLabel");
    EXPECT_EQ(row.text(), "Super + Alt + P is unavailable: held by another program. Record "
                          "another shortcut.");
    EXPECT_EQ(textColour(row), orange);

    // Registering again, with no click in the window, shows that the row follows the service. The
    // change may come on a later turn, hence the wait.
    platform.hotKey.refusal.reset();
    hotKey->registerShortcut(ShortcutStore().shortcut());
    ASSERT_TRUE(spinUntil([&] { return row.text() == "Super + Alt + P"; }))
        << row.text().toStdString();
    EXPECT_NE(textColour(row), orange);
}

// Where the compositor makes global keys, the row holds the line to copy
// into its configuration, and nothing tells the user to record another.
TEST_F(SettingsTest, AShortcutTheCompositorMakesShowsTheLineThatBindsIt)
{
    const auto hotKey = HotKeyService::create();
    platform.hotKey.refusal = HotKeyRefusal::setInCompositor;
    platform.hotKey.compositorCommand = "wordlark --open";
    hotKey->registerShortcut(ShortcutStore().shortcut());
    SettingsWindowController settings({}, hotKey.get());
    QLabel& row = child<QLabel>(*settings.window(), "shortcutLabel");
    // The numbers are the default shortcut's: 35 is the key code given with "p" in the recording
    // test above, and 2304 is 0x0900, the modifiers stored for Super and Alt in the keyboard test
    // below.
    EXPECT_EQ(row.text(), "Set in the compositor's config: bind 35 2304 wordlark --open");
    // The line is of use only if it can be copied, so the label must allow selecting by mouse.
    EXPECT_TRUE(row.textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    EXPECT_FALSE(child<QPushButton>(*settings.window(), "desktopShortcutButton")
                     .isVisibleTo(settings.window()));
}

// Under GNOME the row offers to make the shortcut one of GNOME's, and to
// take it away again; a failure is said under the row.
TEST_F(SettingsTest, TheDesktopShortcutButtonAddsAndRemovesGnomesShortcut)
{
    test::FakeDesktopShortcut desktop;
    // The fake desktop shortcut is put in place before the service is created and the window
    // built; the compositor test above leaves it out and finds no button.
    platform.hotKey.desktop = &desktop;
    platform.hotKey.compositorCommand = "wordlark --open";
    const auto hotKey = HotKeyService::create();
    hotKey->registerShortcut(ShortcutStore().shortcut());
    SettingsWindowController settings({}, hotKey.get());
    QWidget& shown = *settings.window();
    QLabel& row = child<QLabel>(shown, "shortcutLabel");
    QPushButton& toggle = child<QPushButton>(shown, "desktopShortcutButton");
    QLabel& message = child<QLabel>(shown, "shortcutMessage");
    ASSERT_TRUE(test::showAndActivate(shown));
    expectEveryControlInside(shown);

    // failure is what the fake is told to answer; the fields after it are what the window must
    // show once the click is done.
    struct Step {
        const char* name;
        std::optional<std::string> failure;
        bool bound;
        QString row;
        QString button;
        QString message;
    };
    const QString unbound =
        "Super + Alt + P is not a GNOME shortcut yet: bind 35 2304 wordlark --open";
    // The steps share one window and each starts from the state the last one left. The failing add
    // comes after a remove, so it must leave everything unbound, and the last add must also clear
    // the failure's message.
    for (const Step& step : {
             Step{"add", {}, true, "Super + Alt + P", "Remove from GNOME", {}},
             Step{"remove", {}, false, unbound, "Add to GNOME", {}},
             Step{"add, failing", "gsettings failed", false, unbound, "Add to GNOME",
                  "gsettings failed"},
             Step{"add again", {}, true, "Super + Alt + P", "Remove from GNOME", {}},
         }) {
        SCOPED_TRACE(step.name);
        desktop.failure = step.failure;
        toggle.click();
        ASSERT_TRUE(spinUntil([&] { return toggle.text() == step.button; }))
            << toggle.text().toStdString();
        EXPECT_EQ(desktop.bound.has_value(), step.bound);
        EXPECT_EQ(row.text(), step.row);
        // Orange exactly when the shortcut is not bound, whether it was removed or could not be
        // added.
        EXPECT_EQ(textColour(row) == orange, !step.bound);
        EXPECT_EQ(message.isVisibleTo(&shown), !step.message.isEmpty());
        EXPECT_EQ(message.text(), step.message);
    }
    QCoreApplication::processEvents();
    // Measured again because texts of different length have passed through the row.
    expectEveryControlInside(shown);

    // Removed by hand in GNOME's settings while the window was closed.
    shown.hide();
    desktop.bound.reset();
    shown.show();
    // Nothing is clicked here: showing the window must be enough to make it ask the desktop again.
    EXPECT_TRUE(spinUntil([&] { return toggle.text() == "Add to GNOME"; }))
        << toggle.text().toStdString();
    EXPECT_EQ(row.text(), unbound);
}

TEST_F(SettingsTest, ClosingTheWindowStopsTheRecording)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    button("recordButton").click();
    // Without a running recording, closing the window would prove nothing.
    ASSERT_TRUE(view().shortcutRecorder().isRecording());

    window().close();
    EXPECT_FALSE(view().shortcutRecorder().isRecording());
    // Hiding the window does not destroy the recorder, so the monitor has to be released on
    // closing. Left in place, it would receive keys meant for other windows.
    EXPECT_TRUE(platform.keyMonitor.monitorCount() == 0u);
    EXPECT_FALSE(platform.preferences.contains(PreferenceKeys::shortcutKeyCode));

    // Shown again, with the row as it was before recording.
    ASSERT_TRUE(test::showAndActivate(window()));
    ASSERT_TRUE(spinUntil([&] { return label("shortcutLabel").text() == "Super + Alt + P"; }));
    EXPECT_EQ(button("recordButton").text(), QStringLiteral("Record"));
}

// Starting at login, kept only in the autostart entry under a temporary
// XDG_CONFIG_HOME.
class SettingsStartAtLoginTest : public SettingsTest {
protected:
    // The path the XDG autostart convention gives, under the XDG_CONFIG_HOME set below.
    std::filesystem::path entry() const { return config.path() / "autostart/wordlark.desktop"; }
    QCheckBox& startAtLogin() { return toggle("startAtLoginToggle"); }
    QLabel& message() { return label("startAtLoginMessage"); }

    // Hidden and shown again, as the user closes and reopens the window.
    bool reopen()
    {
        // window() is the same object before and after, so what changes on reopening comes from
        // showing it and not from building it anew.
        window().close();
        return test::showAndActivate(window());
    }

    // Declared before configVariable, which needs its path; members are initialised in this order.
    // The controller is built only on first use, so the variable is set before a window can look
    // for the entry.
    test::TemporaryFolder config;
    test::ScopedEnvironment configVariable{"XDG_CONFIG_HOME", config.path().string()};
};

TEST_F(SettingsStartAtLoginTest, TheSwitchWritesAndRemovesTheEntry)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    EXPECT_FALSE(startAtLogin().isChecked());
    EXPECT_FALSE(message().isVisible());

    startAtLogin().click();
    EXPECT_TRUE(std::filesystem::is_regular_file(entry()));
    // A new store has only the disk to go by, so this checks that the written entry can be read
    // back.
    EXPECT_TRUE(AutostartStore().isEnabled());
    EXPECT_TRUE(startAtLogin().isChecked());
    EXPECT_FALSE(message().isVisible());

    startAtLogin().click();
    EXPECT_FALSE(std::filesystem::exists(entry()));
    EXPECT_FALSE(startAtLogin().isChecked());
    // Only the entry is removed. The folder stays, since other programs keep their entries there
    // too.
    EXPECT_TRUE(std::filesystem::is_directory(config.path() / "autostart"));
}

// The entry is read each time the window is shown: one made or deleted by
// hand meanwhile counts.
TEST_F(SettingsStartAtLoginTest, TheSwitchShowsTheEntryAsItIsWhenTheWindowOpens)
{
    config.write("autostart/wordlark.desktop",
                 "[Desktop Entry]\nType=Application\nExec=wordlark\n");
    ASSERT_TRUE(test::showAndActivate(window()));
    EXPECT_TRUE(startAtLogin().isChecked());

    // Deleted behind the window's back; the box is read only after reopening, as nothing promises
    // an update while the window is open.
    std::filesystem::remove(entry());
    ASSERT_TRUE(reopen());
    EXPECT_FALSE(startAtLogin().isChecked());

    config.write("autostart/wordlark.desktop", "[Desktop Entry]\nHidden=true\n");
    // The file exists, yet Hidden=true means by the desktop entry standard that it counts as
    // deleted. Testing for the file alone would show it as on.
    ASSERT_TRUE(reopen());
    EXPECT_FALSE(startAtLogin().isChecked()) << "an entry switched off counts as off";

    // The command differs from the first entry's, so an entry counts by being there and not
    // hidden, not by its exact Exec text.
    config.write("autostart/wordlark.desktop", "[Desktop Entry]\nExec=wordlark --open\n");
    ASSERT_TRUE(reopen());
    EXPECT_TRUE(startAtLogin().isChecked());
    // The entry is the only record. A second one in the preferences could contradict a file
    // changed by hand.
    EXPECT_FALSE(platform.preferences.contains("startAtLogin"));
}

// A file named "autostart" where the folder belongs: the folder cannot be
// made, whoever runs the test.
TEST_F(SettingsStartAtLoginTest, AFailureIsShownInTheRowAndTheSwitchStaysOff)
{
    config.write("autostart", "not a folder");
    ASSERT_TRUE(test::showAndActivate(window()));

    startAtLogin().click();
    // A click checks the box by itself, so after the failed write the window has to set it back.
    EXPECT_FALSE(startAtLogin().isChecked());
    EXPECT_TRUE(message().isVisible());
    EXPECT_TRUE(message().text().startsWith(QStringLiteral("Cannot create the folder")))
        << message().text().toStdString();
    EXPECT_TRUE(
        message().text().contains(QString::fromStdString((config.path() / "autostart").string())));
    EXPECT_EQ(textColour(message()), orange);
    // The failed attempt must not replace or empty what the user keeps under that name.
    EXPECT_EQ(test::readFile(config.path() / "autostart"), "not a folder");
    QCoreApplication::processEvents();
    expectEveryControlInside(window());

    // Reopened, the window looks afresh: no old message, the entry as it is.
    ASSERT_TRUE(reopen());
    // Reopening clears the message although its cause is still there; the click below runs into it
    // anew and brings the message back.
    EXPECT_FALSE(message().isVisible());
    EXPECT_FALSE(startAtLogin().isChecked());
    startAtLogin().click();
    EXPECT_TRUE(message().isVisible());

    // Once the way is clear the next click works and the message goes.
    std::filesystem::remove(config.path() / "autostart");
    // Works without reopening the window: each click tries again rather than remembering the last
    // failure.
    startAtLogin().click();
    EXPECT_TRUE(startAtLogin().isChecked());
    EXPECT_FALSE(message().isVisible());
    EXPECT_TRUE(AutostartStore().isEnabled());
}

// The real keyboard path: X11 key monitor and hot key, the Qt main queue.
class SettingsKeyboardTest : public SettingsTest {
protected:
    // The panel test below counts log records such as "show command panel", which are written only
    // while logging is on.
    SettingsKeyboardTest() { platform.enableLogging(); }

    // The queue, hot key and monitor are declared before installation because it takes their
    // addresses. They are also destroyed after it, so the installed ports never point at dead
    // objects.
    QtMainQueue mainQueue;
    x11::X11HotKey hotKey{test::qtDisplay()};
    x11::X11KeyMonitor keyMonitor{test::qtDisplay()};
    // Installed over the fakes. The three keyboard and queue ports are real, while the others
    // still point into platform, so preferences, clipboard and log can be checked as in the other
    // tests.
    Platform::Installation installation{PlatformPorts{
        .preferences = &platform.preferences,
        .clipboard = &platform.clipboard,
        .clipboardSnapshot = &platform.clipboardSnapshot,
        .accessibility = &platform.accessibility,
        .workspace = &platform.workspace,
        .keystroke = &platform.keystroke,
        .mainQueue = &mainQueue,
        .fileOpener = &platform.fileOpener,
        .inputSource = &platform.inputSource,
        .hotKey = &hotKey,
        .keyMonitor = &keyMonitor,
    }};
};

TEST_F(SettingsKeyboardTest, EscapeStopsRecordingWithoutStoring)
{
    ASSERT_TRUE(test::showAndActivate(window()));
    button("recordButton").click();
    press("Escape");
    // The key travels through the X server and comes back as an event, so its effect has to be
    // waited for.
    ASSERT_TRUE(spinUntil([&] { return !view().shortcutRecorder().isRecording(); }));
    ASSERT_TRUE(spinUntil([&] { return label("shortcutLabel").text() == "Super + Alt + P"; }));
    EXPECT_FALSE(platform.preferences.contains(PreferenceKeys::shortcutKeyCode));
    // Escape ends the recording only; the same press must not close the window as well.
    EXPECT_TRUE(window().isVisible());
}

TEST_F(SettingsKeyboardTest, ARecordedShortcutIsStoredShownAndOpensThePanel)
{
    AppDelegate delegate;
    delegate.applicationDidFinishLaunching();
    delegate.showSettings();
    SettingsWindowController* settings = delegate.settingsWindowController();
    ASSERT_NE(settings, nullptr);
    QWidget& settingsWindow = *settings->window();
    ASSERT_TRUE(test::showAndActivate(settingsWindow));
    int announcements = 0;
    // The returned observer is kept because its reset() ends the counting.
    auto observer = ShortcutStore::shortcutDidChange().add([&] { ++announcements; });

    child<QPushButton>(settingsWindow, "recordButton").click();
    press("super+alt+k");
    QLabel& name = child<QLabel>(settingsWindow, "shortcutLabel");
    // The name made for a recorded shortcut puts Alt first, although the keys were typed as
    // super+alt+k and the default reads "Super + Alt + P".
    ASSERT_TRUE(spinUntil([&] { return name.text() == "Alt + Super + K"; }))
        << name.text().toStdString();
    // Released before the checks, so later changes cannot touch the counter.
    observer.reset();
    // 0x0900 is 2304, the same modifiers as in the default's bind line; only the key code differs,
    // 40 in place of 35.
    EXPECT_EQ(ShortcutStore().shortcut(), (ShortcutOption{40, 0x0900, "Alt + Super + K"}));
    // Code, modifiers and name are separate keys, yet storing them together must announce one
    // change. An announcement for each key could let an observer see a half-written shortcut.
    EXPECT_EQ(announcements, 1);
    EXPECT_NE(textColour(name), orange);
    EXPECT_EQ(child<QPushButton>(settingsWindow, "recordButton").text(), QStringLiteral("Record"));

    // The old combination is an ordinary key press again: it reaches the
    // focused settings window. The new one opens the panel.
    KeyPressSpy spy;
    // The spy was made after the recording, so the K typed then is not among its keys and the last
    // check concerns only the new press.
    press("super+alt+p");
    // A combination still held as a hot key would not arrive here as an ordinary key, so seeing P
    // shows that the old one was given up.
    ASSERT_TRUE(spinUntil([&] { return spy.sawKey(Qt::Key_P); }));
    press("super+alt+k");
    ASSERT_TRUE(spinUntil([&] { return count(platform.logLines(), "show command panel") >= 1; }));
    // The wait above accepts one or more; this catches a press that opened the panel twice.
    EXPECT_EQ(count(platform.logLines(), "show command panel"), 1);
    EXPECT_EQ(count(platform.logLines(), "shortcut changed: Alt + Super + K"), 1);
    EXPECT_FALSE(spy.sawKey(Qt::Key_K)) << "the new combination reached a window";
}

// Chosen twice: the same window, centred again after being moved.
TEST_F(SettingsTest, TheSecondRequestShowsTheSameWindowCentredAgain)
{
    platform.enableLogging();
    AppDelegate delegate;
    delegate.showSettings();
    SettingsWindowController* first = delegate.settingsWindowController();
    ASSERT_NE(first, nullptr);
    QWidget& shown = *first->window();
    // Closing is meaningful only once the window has really been on the screen.
    ASSERT_TRUE(spinUntil([&] { return shown.windowHandle()->isExposed(); }));

    shown.close();
    // Moved into the corner, so a window that merely reappears where it was cannot pass as
    // centred.
    shown.move(5, 5);
    delegate.showSettings();
    // The controller is kept across closing, so the second request reuses it instead of building
    // another window.
    EXPECT_EQ(delegate.settingsWindowController(), first);
    ASSERT_TRUE(spinUntil([&] { return shown.isVisible(); }));
    // Within the window frame's few pixels of the screen's centre.
    const QPoint screenCentre = shown.screen()->availableGeometry().center();
    // Asked repeatedly because the window manager may move the window after it is shown.
    // geometry() leaves out the frame: with a title bar 30 high, a centred frame puts the
    // contents' centre 15 lower, so the vertical margin is the wider one.
    EXPECT_TRUE(spinUntil([&] {
        const QPoint offset = shown.geometry().center() - screenCentre;
        return std::abs(offset.x()) <= 16 && std::abs(offset.y()) <= 32;
    })) << shown.geometry().center().x()
        << "," << shown.geometry().center().y();
    // Both requests are logged, although there is only one window.
    EXPECT_EQ(count(platform.logLines(), "show settings"), 2);
}

} // namespace
} // namespace wordlark
