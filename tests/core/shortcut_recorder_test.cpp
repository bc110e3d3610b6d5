/*
 * Checks how a key press becomes a stored shortcut. A table first tests the plain conversion from
 * a key event to key code, modifier mask and name. The other tests drive the model through a fake
 * key monitor: start adds a monitor, presses are fed to it, and a valid one is stored, announced
 * to observers, shown by name and then ends the recording. Escape, stop or the end of the model
 * remove the monitor without storing anything.
 */
#include "fake_platform.h"
#include "shortcut_recorder.h"
#include "shortcut_recorder_model.h"
#include "shortcut_store.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using test::FakeKeyMonitor;
namespace Flag = ModifierFlag;

// Builds an event as the monitor would deliver it. An empty key code stands for a key without a
// known position; empty characters for a press that produced no text.
KeyDownEvent keyDown(std::optional<std::uint16_t> keyCode, std::uint32_t flags,
                     std::optional<std::string> characters)
{
    return {keyCode, flags, std::move(characters)};
}

// The mask is a sum of one bit per modifier: 0x0100 for Super, 0x0200 for Shift, 0x0800 for Alt
// and 0x1000 for Ctrl. Command and option thus give 0x0100 + 0x0800 = 0x0900. The name lists them
// in the fixed order Ctrl, Alt, Shift, Super, whatever the order of the flags. No modifier or no
// key code means no shortcut, and caps lock does not count as a modifier.
TEST(ShortcutRecorderTest, NamesAndMasksOfRecordedKeys)
{
    struct Case {
        std::string label;
        KeyDownEvent event;
        std::optional<ShortcutOption> expected;
    };
    const std::vector<Case> cases = {
        {"command option p: recorder order, not the default's",
         keyDown(35, Flag::command | Flag::option, "p"),
         ShortcutOption{35, 0x0900, "Alt + Super + P"}},
        {"ctrl before super", keyDown(2, Flag::command | Flag::control, "d"),
         ShortcutOption{2, 0x1100, "Ctrl + Super + D"}},
        {"alt before shift", keyDown(1, Flag::shift | Flag::option, "s"),
         ShortcutOption{1, 0x0A00, "Alt + Shift + S"}},
        {"shift alone is a modifier", keyDown(0, Flag::shift, "a"),
         ShortcutOption{0, 0x0200, "Shift + A"}},
        {"all four", keyDown(40, Flag::command | Flag::option | Flag::control | Flag::shift, "k"),
         ShortcutOption{40, 0x1B00, "Ctrl + Alt + Shift + Super + K"}},
        {"space keeps its character", keyDown(49, Flag::control, " "),
         ShortcutOption{49, 0x1000, "Ctrl +  "}},
        {"no characters", keyDown(122, Flag::command, std::nullopt),
         ShortcutOption{122, 0x0100, "Super + Key 122"}},
        {"empty characters", keyDown(0x7A, Flag::option, ""),
         ShortcutOption{122, 0x0800, "Alt + Key 122"}},
        {"key code zero without characters", keyDown(0, Flag::control, std::nullopt),
         ShortcutOption{0, 0x1000, "Ctrl + Key 0"}},
        {"caps lock adds no bit and no name", keyDown(35, Flag::command | Flag::capsLock, "p"),
         ShortcutOption{35, 0x0100, "Super + P"}},
        {"full upper-casing", keyDown(27, Flag::option, "ß"),
         ShortcutOption{27, 0x0800, "Alt + SS"}},
        {"non-Latin letter", keyDown(35, Flag::control, "з"),
         ShortcutOption{35, 0x1000, "Ctrl + З"}},
        {"plain letter", keyDown(35, 0, "p"), std::nullopt},
        {"caps lock only", keyDown(35, Flag::capsLock, "p"), std::nullopt},
        {"a position without virtual key code", keyDown(std::nullopt, Flag::command, "x"),
         std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(ShortcutRecorder().shortcut(row.event), row.expected);
    }
}

class ShortcutRecorderModelTest : public testing::Test {
protected:
    // Stores a known shortcut before subscribing, so this write is not counted and each test
    // starts with zero notifications. The stored value differs from the default, which lets the
    // tests tell the two apart.
    ShortcutRecorderModelTest()
    {
        ShortcutStore().setShortcut({11, 0x1000, "Ctrl + B"});
        m_didChange = ShortcutStore::shortcutDidChange().add([this] {
            ++notifications;
            // The tests create the model themselves, so a notification may arrive while there is
            // none.
            if (model) {
                nameWhenNotified = model->shortcutName();
                recordingWhenNotified = model->isRecording();
            }
        });
        notifications = 0;
    }
    // What observers read at each announcement: the values before the change.
    void watch()
    {
        // Needs a model, so a test calls watch() after creating it and before the steps whose
        // announcements it compares.
        m_watch = model->objectWillChange().add(
            [this] { announced.push_back(model->isRecording() ? "recording" : "idle"); });
    }

    test::FakePlatform platform;
    FakeKeyMonitor& keyMonitor = platform.keyMonitor;
    // Held by shared pointer so that a test can end the model's life early with reset().
    std::shared_ptr<ShortcutRecorderModel> model;
    std::vector<std::string> announced;
    int notifications = 0;
    std::string nameWhenNotified;
    bool recordingWhenNotified = false;

private:
    // Declared last and so destroyed first, before the model, the strings and the counters that
    // their callbacks use through the captured this.
    Subscription m_didChange;
    Subscription m_watch;
};

TEST_F(ShortcutRecorderModelTest, StartsIdleWithTheStoredName)
{
    model = ShortcutRecorderModel::create();
    EXPECT_EQ(model->shortcutName(), "Ctrl + B");
    EXPECT_FALSE(model->isRecording());
    EXPECT_TRUE(keyMonitor.calls().empty());
}

TEST_F(ShortcutRecorderModelTest, StartWhileRecordingRemovesTheOldMonitorFirst)
{
    model = ShortcutRecorderModel::create();
    watch();
    model->start();
    EXPECT_TRUE(model->isRecording());
    model->start();

    EXPECT_TRUE(model->isRecording());
    // The order matters: with the new monitor added first, two would listen at once for a moment.
    EXPECT_EQ(keyMonitor.calls(), (std::vector<std::string>{"add 1", "remove 1", "add 2"}));
    EXPECT_EQ(keyMonitor.monitorCount(), 1u);
    // Announced before each store: idle->idle, idle->recording, then the second
    // start: recording->idle, idle->recording.
    EXPECT_EQ(announced, (std::vector<std::string>{"idle", "idle", "recording", "idle"}));
}

TEST_F(ShortcutRecorderModelTest, StopWhileIdleOnlyClearsTheFlag)
{
    model = ShortcutRecorderModel::create();
    watch();
    model->stop();
    EXPECT_FALSE(model->isRecording());
    // One announcement although the flag was already false: the model does not compare before it
    // announces.
    EXPECT_EQ(announced, std::vector<std::string>{"idle"});
    EXPECT_TRUE(keyMonitor.calls().empty());
}

TEST_F(ShortcutRecorderModelTest, ARecordedShortcutIsStoredAndAnnouncedThenNamedThenStopped)
{
    model = ShortcutRecorderModel::create();
    model->start();

    // False means that the press was swallowed, true that it goes on to the window.
    EXPECT_FALSE(keyMonitor.keyDown(keyDown(35, Flag::command | Flag::option, "p")))
        << "the press must not reach the window";

    EXPECT_EQ(ShortcutStore().shortcut(), (ShortcutOption{35, 0x0900, "Alt + Super + P"}));
    EXPECT_EQ(notifications, 1);
    // The notification came first: the name and the flag had not changed yet.
    EXPECT_EQ(nameWhenNotified, "Ctrl + B");
    // An observer that reads the model inside the notification still sees the old state, so it has
    // to take the new shortcut from the store.
    EXPECT_TRUE(recordingWhenNotified);
    EXPECT_EQ(model->shortcutName(), "Alt + Super + P");
    EXPECT_FALSE(model->isRecording());
    EXPECT_TRUE(keyMonitor.monitorCount() == 0u);
}

TEST_F(ShortcutRecorderModelTest, PressesThatAreNoShortcutAreSwallowedAndRecordingGoesOn)
{
    model = ShortcutRecorderModel::create();
    model->start();
    struct Case {
        KeyDownEvent event;
        bool unsupported;
    };
    // The rows run in sequence on one recording, so their order counts: the last one repeats the
    // first to show that an ordinary press clears the mark left by the two unsupported keys before
    // it.
    for (const Case& row :
         {Case{keyDown(35, 0, "p"), false}, Case{keyDown(0, Flag::capsLock, "a"), false},
          // Keys without a position, such as Print or a media key.
          Case{keyDown(std::nullopt, Flag::command, "x"), true},
          Case{keyDown(std::nullopt, 0, std::nullopt), true}, Case{keyDown(35, 0, "p"), false}}) {
        EXPECT_FALSE(keyMonitor.keyDown(row.event));
        EXPECT_TRUE(model->isRecording());
        EXPECT_EQ(model->lastKeyUnsupported(), row.unsupported);
    }
    EXPECT_EQ(keyMonitor.monitorCount(), 1u);
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(model->shortcutName(), "Ctrl + B");
}

TEST_F(ShortcutRecorderModelTest, AnUnsupportedKeyIsForgottenWhenRecordingEndsOrStartsAgain)
{
    model = ShortcutRecorderModel::create();
    model->start();
    keyMonitor.keyDown(keyDown(std::nullopt, Flag::command, std::nullopt));
    ASSERT_TRUE(model->lastKeyUnsupported());
    // Starting anew without a stop in between must clear the mark too; the press is then repeated
    // so that stop() has something to clear.
    model->start();
    EXPECT_FALSE(model->lastKeyUnsupported());
    keyMonitor.keyDown(keyDown(std::nullopt, Flag::command, std::nullopt));
    model->stop();
    EXPECT_FALSE(model->lastKeyUnsupported());
}

TEST_F(ShortcutRecorderModelTest, EscapeStopsWithoutStoringWithOrWithoutModifiers)
{
    // Key code 53 is Escape. With control and shift held it would otherwise pass as a valid
    // shortcut, so it has to be caught before the conversion.
    for (const std::uint32_t flags : {0u, Flag::command, Flag::control | Flag::shift}) {
        SCOPED_TRACE(flags);
        model = ShortcutRecorderModel::create();
        model->start();
        EXPECT_FALSE(keyMonitor.keyDown(keyDown(53, flags, "\x1b")));
        EXPECT_FALSE(model->isRecording());
        EXPECT_TRUE(keyMonitor.monitorCount() == 0u);
        EXPECT_EQ(model->shortcutName(), "Ctrl + B");
    }
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(ShortcutStore().shortcut(), (ShortcutOption{11, 0x1000, "Ctrl + B"}));
}

TEST_F(ShortcutRecorderModelTest, WithoutAMonitorStopOnlyClearsTheFlag)
{
    // The platform may refuse a monitor. The model still counts as recording, and stop() must not
    // try to remove what it never got, hence no "remove" among the calls.
    keyMonitor.giveMonitors = false;
    model = ShortcutRecorderModel::create();
    model->start();
    EXPECT_TRUE(model->isRecording());
    model->stop();
    EXPECT_FALSE(model->isRecording());
    EXPECT_EQ(keyMonitor.calls(), std::vector<std::string>{"add (none)"});
}

TEST_F(ShortcutRecorderModelTest, AModelThatGoesWhileRecordingTakesItsMonitorAlong)
{
    model = ShortcutRecorderModel::create();
    model->start();
    // Drops the test's reference while the monitor is still active. The presses below must then
    // pass through, Escape included, and nothing may be stored.
    model.reset();

    EXPECT_EQ(keyMonitor.monitorCount(), 0u);
    EXPECT_TRUE(keyMonitor.keyDown(keyDown(35, Flag::command, "p")));
    EXPECT_TRUE(keyMonitor.keyDown(keyDown(53, 0, "\x1b")));
    EXPECT_EQ(notifications, 0);
}

} // namespace
} // namespace wordlark
