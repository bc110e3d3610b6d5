/*
 * Drives HotKeyService and the SettingsModel on top of it against fakes of the hot key, the main
 * queue and the log, with a FakePlatform in place before create() is called. A test sets the
 * fake's reply first (granted, refused, or held back until answer()), then registers a shortcut
 * and compares the fake's recorded calls, the log lines and the service's state. Key presses go
 * the other way: press() leaves a task in the queue, and runPending() has to run it before
 * onPressed is seen to fire. The later tests let the desktop own the shortcut, and the last ones
 * cover the service's lifetime.
 */
#include "fake_platform.h"
#include "hot_key_service.h"
#include "settings_model.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using test::FakeHotKey;
using test::FakeMainQueue;

// Compares whole lines, so a failure line does not count as its success line. Used where the log
// already holds lines from earlier steps and a full comparison would be unwieldy.
long countOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

class HotKeyServiceTest : public testing::Test {
protected:
    // Runs before the test body, so logging is on by the time a service is created and its first
    // line is caught.
    HotKeyServiceTest() { platform.enableLogging(); }

    test::FakePlatform platform;
    // A shorthand into platform, as is mainQueue; platform has to stay declared above them, since
    // members are initialised in order of declaration.
    FakeHotKey& hotKey = platform.hotKey;
    FakeMainQueue& mainQueue = platform.mainQueue;
};

TEST_F(HotKeyServiceTest, CreationRegistersNothing)
{
    const auto service = HotKeyService::create();
    // Creating the service must not claim a key; that waits for registerShortcut.
    EXPECT_TRUE(hotKey.calls().empty());
    EXPECT_FALSE(service->refusal());
    EXPECT_TRUE(platform.logLines().empty());
}

TEST_F(HotKeyServiceTest, LogsTheRegistrationOnceTheDesktopHasTakenIt)
{
    const auto service = HotKeyService::create();
    std::vector<std::string> logAtRegistration;
    // The hook fires inside registerShortcut, while the desktop is still being asked, and takes a
    // copy of the log at that moment. It refers to a local, which outlives the call.
    hotKey.onRegister = [&] {
        logAtRegistration = platform.logLines();
    };

    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    // An ASSERT, because begin() of an empty container must not be dereferenced below.
    ASSERT_EQ(hotKey.registered().size(), 1u);
    const auto& registration = hotKey.registered().begin()->second;
    EXPECT_EQ(registration.keyCode, 35u);
    EXPECT_EQ(registration.modifiers, 0x0900u);
    EXPECT_TRUE(logAtRegistration.empty()) << "logged before the outcome was known";
    EXPECT_EQ(platform.logLines(), std::vector<std::string>{"register shortcut: Super + Alt + P"});
}

TEST_F(HotKeyServiceTest, ReRegisteringRemovesTheOldHotKeyFirstAndLogsEachTime)
{
    const auto service = HotKeyService::create();
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    // The same combination again is not skipped as a duplicate: it goes through a full removal and
    // registration, and gets its own log line.
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    service->registerShortcut({40, 0x1200, "Ctrl + Shift + K"});

    // The fake writes modifiers in decimal, 0x0900 as 2304 and 0x1200 as 4608, and numbers its
    // registrations from 1. Each unregister stands before the next register: claiming the same
    // combination while still holding it could make the service collide with itself.
    EXPECT_EQ(hotKey.calls(),
              (std::vector<std::string>{"register 35 2304", "unregister 1", "register 35 2304",
                                        "unregister 2", "register 40 4608"}));
    ASSERT_EQ(hotKey.registered().size(), 1u);
    EXPECT_EQ(hotKey.registered().begin()->second.keyCode, 40u);
    EXPECT_EQ(platform.logLines(), (std::vector<std::string>{
                                       "register shortcut: Super + Alt + P",
                                       "register shortcut: Super + Alt + P",
                                       "register shortcut: Ctrl + Shift + K",
                                   }));
}

TEST_F(HotKeyServiceTest, EachPressRunsOnPressedOnceInItsOwnLaterTask)
{
    const auto service = HotKeyService::create();
    std::vector<int> runs;
    int pressNumber = 0;
    service->onPressed = [&] {
        // Records the running number, so {1, 2} shows two separate runs in order, where a bare
        // count would not show the order.
        runs.push_back(++pressNumber);
    };
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    hotKey.press();
    hotKey.press();
    EXPECT_TRUE(runs.empty()) << "onPressed ran inside the platform's dispatch";
    // Two presses before the queue runs make two tasks; they are not merged into one.
    EXPECT_EQ(mainQueue.tasks.size(), 2u);

    mainQueue.runPending();
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
}

TEST_F(HotKeyServiceTest, APressWithoutOnPressedDoesNothing)
{
    const auto service = HotKeyService::create();
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    // onPressed is still empty here, and calling an empty std::function throws, so the service has
    // to check it.
    hotKey.press();
    mainQueue.runPending();

    // Set afterwards, it serves the next press.
    int runs = 0;
    service->onPressed = [&] {
        ++runs;
    };
    hotKey.press();
    mainQueue.runPending();
    // One run, not two: the press made without a handler was used up and is not kept for later.
    EXPECT_EQ(runs, 1);
}

TEST_F(HotKeyServiceTest, ARefusalIsLoggedWithItsReasonAndLeavesNoHotKeyUntilTheNextOne)
{
    struct Case {
        HotKeyRefusal refusal;
        std::string line;
    };
    // The rows share one platform, so its log grows from row to row, while the service and its
    // counters are new for each.
    for (const Case& row : std::vector<Case>{
             {HotKeyRefusal::heldByAnotherProgram,
              "register shortcut failed: Super + D (held by another program)"},
             {HotKeyRefusal::noModifierKey,
              "register shortcut failed: Super + D (no modifier key for Super or Alt)"},
             {HotKeyRefusal::keyNotInKeymap,
              "register shortcut failed: Super + D (key not in the keymap)"},
             {HotKeyRefusal::noShortcutService,
              "register shortcut failed: Super + D (no global shortcuts service)"},
             {HotKeyRefusal::refusedByDesktop,
              "register shortcut failed: Super + D (refused by the desktop)"},
         }) {
        SCOPED_TRACE(row.line);
        const auto service = HotKeyService::create();
        int runs = 0;
        service->onPressed = [&] {
            ++runs;
        };
        // Granted, so that there is an active hot key for the refused registration to replace.
        service->registerShortcut({35, 0x0900, "Super + Alt + P"});

        // Set after the first registration, so the refusal meets the second one.
        hotKey.refusal = row.refusal;
        service->registerShortcut({2, 0x0100, "Super + D"});
        EXPECT_TRUE(hotKey.registered().empty()) << "the old combination must not stay active";
        EXPECT_EQ(service->refusal(), row.refusal);
        EXPECT_EQ(service->problem(),
                  "Super + D is unavailable: " + std::string(describe(row.refusal)));
        EXPECT_EQ(countOf(platform.logLines(), row.line), 1);
        EXPECT_EQ(countOf(platform.logLines(), "register shortcut: Super + D"), 0);
        // With no hot key left, a press must not reach the handler, although onPressed is still
        // set.
        hotKey.press();
        mainQueue.runPending();
        EXPECT_EQ(runs, 0);

        // Clears the fake's refusal for the registration below and also for the first one of the
        // next row.
        hotKey.refusal.reset();
        int outcomes = 0;
        // Added after the refusal, so that outcome is not counted; the one below is settled at
        // once and announced once.
        const auto observer = service->outcomeDidChange().add([&] { ++outcomes; });
        service->registerShortcut({35, 0x0900, "Super + Alt + P"});
        EXPECT_FALSE(service->refusal());
        EXPECT_FALSE(service->problem());
        EXPECT_EQ(outcomes, 1);
        hotKey.press();
        mainQueue.runPending();
        EXPECT_EQ(runs, 1);
    }
}

// The desktop's answer to a change of its own shortcut, as the fake gives
// it at once.
std::optional<std::string> setBound(SettingsModel& settings, bool bound)
{
    // Two layers: the outer one tells whether the callback ran, the inner one holds the failure
    // text, or nothing on success. A flat optional could not tell success from no answer.
    std::optional<std::optional<std::string>> answer;
    // The callback writes to a local by reference, which is sound because the fake calls it before
    // this function returns.
    settings.setDesktopShortcutBound(
        bound, [&](const std::optional<std::string>& failure) { answer = failure; });
    EXPECT_TRUE(answer.has_value()) << "the fake answers at once";
    // Without an answer this would read as success, but the expectation above has already failed
    // the test by then.
    return answer.value_or(std::nullopt);
}

TEST_F(HotKeyServiceTest, WhereTheCompositorMakesGlobalKeysTheProblemIsTheLineThatBindsTheShortcut)
{
    hotKey.refusal = HotKeyRefusal::setInCompositor;
    hotKey.compositorCommand = "wordlark --open";
    const auto service = HotKeyService::create();
    SettingsModel settings(service.get());

    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    // The log gives the general reason, while the settings show the exact line to bind, with
    // 0x0900 written as 2304.
    EXPECT_EQ(countOf(platform.logLines(), "register shortcut failed: Super + Alt + P (global keys "
                                           "are set in the compositor)"),
              1);
    // Recording another combination changes the line, so no advice to.
    EXPECT_EQ(settings.shortcutProblem(),
              "Set in the compositor's config: bind 35 2304 wordlark --open");
}

// GNOME keeps the key as a custom shortcut of its own, which Wordlark writes
// and removes; the hot key works exactly while it is there.
TEST_F(HotKeyServiceTest, TheDesktopsOwnShortcutIsWrittenFollowedAndRemoved)
{
    using Combination = test::FakeDesktopShortcut::Combination;
    // Declared before the service, so it is destroyed after it: the fake hot key holds a pointer
    // to it while the service ends.
    test::FakeDesktopShortcut desktop;
    hotKey.desktop = &desktop;
    hotKey.compositorCommand = "wordlark --open";
    const auto service = HotKeyService::create();
    SettingsModel settings(service.get());

    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    EXPECT_EQ(settings.desktopShortcutName(), "GNOME");
    // Registering alone does not write the desktop's shortcut; it takes the explicit request
    // below.
    EXPECT_FALSE(settings.desktopShortcutBound());

    EXPECT_EQ(settings.shortcutProblem(),
              "Super + Alt + P is not a GNOME shortcut yet: bind 35 2304 wordlark --open");

    // Writing the shortcut also registers again, which is why the problem is gone below without
    // another registerShortcut call.
    EXPECT_EQ(setBound(settings, true), std::nullopt);
    EXPECT_EQ(desktop.bound, (Combination{35, 0x0900}));
    EXPECT_TRUE(settings.desktopShortcutBound());
    EXPECT_EQ(settings.shortcutProblem(), std::nullopt);

    // A recorded combination moves the desktop's shortcut with it.
    service->registerShortcut({40, 0x1200, "Ctrl + Shift + K"});
    EXPECT_EQ(desktop.bound, (Combination{40, 0x1200}));

    // A failed removal hands back the desktop's text and leaves the shortcut bound, so the
    // settings must still show it as such.
    desktop.failure = "gsettings failed";
    EXPECT_EQ(setBound(settings, false), "gsettings failed");
    EXPECT_TRUE(settings.desktopShortcutBound());
    desktop.failure.reset();

    EXPECT_EQ(setBound(settings, false), std::nullopt);
    EXPECT_FALSE(desktop.bound);
    EXPECT_FALSE(settings.desktopShortcutBound());
    // After the removal the service has registered again and been refused, now for Ctrl + Shift +
    // K, the combination recorded last.
    EXPECT_EQ(service->refusal(), HotKeyRefusal::setInCompositor);

    EXPECT_EQ(platform.logLines(),
              (std::vector<std::string>{
                  "register shortcut failed: Super + Alt + P (not a GNOME shortcut yet: Add to "
                  "GNOME in the settings, or wordlark --bind-gnome-shortcut)",
                  "GNOME shortcut written: Super + Alt + P",
                  "register shortcut: Super + Alt + P",
                  "register shortcut: Ctrl + Shift + K",
                  "remove GNOME shortcut failed: gsettings failed",
                  "GNOME shortcut removed",
                  "register shortcut failed: Ctrl + Shift + K (not a GNOME shortcut yet: Add to "
                  "GNOME in the settings, or wordlark --bind-gnome-shortcut)",
              }));
}

// The user may add or remove the shortcut in the desktop's own settings.
TEST_F(HotKeyServiceTest, ARecheckRegistersAgainOnlyWhenTheDesktopsShortcutChanged)
{
    test::FakeDesktopShortcut desktop;
    hotKey.desktop = &desktop;
    const auto service = HotKeyService::create();
    const std::vector<std::string> once{"register 35 2304"};
    // No unregister between the two: the first registration was refused, so there was nothing to
    // remove.
    const std::vector<std::string> twice{"register 35 2304", "register 35 2304"};
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    ASSERT_EQ(hotKey.calls(), once);

    service->recheckDesktopShortcut();
    EXPECT_EQ(hotKey.calls(), once);

    // Written straight into the fake, past the service, as a change made in the desktop's own
    // settings would be. The service learns of it through the recheck.
    desktop.bound = test::FakeDesktopShortcut::Combination{35, 0x0900};
    service->recheckDesktopShortcut();
    EXPECT_EQ(hotKey.calls(), twice);
    EXPECT_TRUE(service->isActive());
    // The state now matches the last registration, so a second recheck adds no call.
    service->recheckDesktopShortcut();
    EXPECT_EQ(hotKey.calls(), twice);

    desktop.bound.reset();
    service->recheckDesktopShortcut();
    EXPECT_FALSE(service->isActive());
    EXPECT_EQ(service->refusal(), HotKeyRefusal::setInCompositor);
}

TEST_F(HotKeyServiceTest, ElsewhereThereIsNoDesktopShortcutToWrite)
{
    const auto service = HotKeyService::create();
    SettingsModel settings(service.get());
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    EXPECT_EQ(settings.desktopShortcutName(), std::nullopt);
    EXPECT_FALSE(settings.desktopShortcutBound());
    // The request is still answered, with a failure, so a caller waiting for the callback is not
    // left hanging.
    EXPECT_TRUE(setBound(settings, true).has_value());
    // The failed request leaves the ordinary hot key registered.
    EXPECT_EQ(hotKey.registered().size(), 1u);
}

// A desktop portal answers later, and may first ask the user: meanwhile the
// shortcut is neither working nor refused, and says so; later the user may
// give it another key in the desktop's settings, which is what it shows.
TEST_F(HotKeyServiceTest, ADesktopThatAnswersLaterIsWaitedForAndItsChangesFollowed)
{
    hotKey.answerLater = true;
    const auto service = HotKeyService::create();
    SettingsModel settings(service.get());
    int outcomes = 0;
    const auto observer = service->outcomeDidChange().add([&] { ++outcomes; });

    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    // Waiting is a third state: neither active nor refused, so code that tests one of those alone
    // would misread it.
    EXPECT_TRUE(service->isWaiting());
    EXPECT_FALSE(service->isActive());
    EXPECT_FALSE(service->refusal());
    EXPECT_EQ(settings.shortcutProblem(),
              "Super + Alt + P is waiting for the desktop's confirmation");
    // The start of the wait is announced too, so that the settings can show it, but it is not
    // logged because nothing is decided yet.
    EXPECT_EQ(outcomes, 1);
    EXPECT_TRUE(platform.logLines().empty());

    hotKey.answer();
    EXPECT_FALSE(service->isWaiting());
    EXPECT_TRUE(service->isActive());
    EXPECT_EQ(settings.shortcutProblem(), std::nullopt);
    // One announcement for the wait and one for the answer, from a single registerShortcut call.
    EXPECT_EQ(outcomes, 2);

    // Still granted, though with another key than the one asked for: the shortcut stays active,
    // and the settings name the key the desktop chose.
    hotKey.changeOutcome(HotKeyPort::Outcome::granted("Ctrl+Alt+W"));
    EXPECT_TRUE(service->isActive());
    EXPECT_EQ(settings.shortcutProblem(), "The desktop has set this shortcut to Ctrl+Alt+W");
    // The desktop's own words go beside the reason, in the log and the row.
    hotKey.changeOutcome(HotKeyPort::Outcome::refused(HotKeyRefusal::refusedByDesktop,
                                                      "the desktop closed the session"));
    EXPECT_FALSE(service->isActive());
    EXPECT_EQ(service->refusal(), HotKeyRefusal::refusedByDesktop);
    EXPECT_EQ(settings.shortcutProblem(), "Super + Alt + P is unavailable: refused by the "
                                          "desktop; the desktop closed the session. Record "
                                          "another shortcut.");
    EXPECT_EQ(platform.logLines(),
              (std::vector<std::string>{"register shortcut: Super + Alt + P",
                                        "shortcut set by the desktop: Ctrl+Alt+W",
                                        "shortcut ended by the desktop: refused by the desktop; "
                                        "the desktop closed the session"}));

    // A new registration while the old one still waits: the old answer
    // never comes.
    service->registerShortcut({40, 0x1200, "Ctrl + Shift + K"});
    // Replaces the request for Ctrl + Shift + K before it is answered. The single answer() then
    // settles Ctrl + Shift + L, and one registration is left, not two.
    service->registerShortcut({41, 0x1200, "Ctrl + Shift + L"});
    hotKey.answer();
    EXPECT_EQ(platform.logLines().back(), "register shortcut: Ctrl + Shift + L");
    EXPECT_EQ(hotKey.registered().size(), 1u);
}

TEST_F(HotKeyServiceTest, DestructionRemovesTheHotKey)
{
    auto service = HotKeyService::create();
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    // Drops the last owner, so the destructor runs here and gives registration 1 back.
    service.reset();
    EXPECT_EQ(hotKey.calls(), (std::vector<std::string>{"register 35 2304", "unregister 1"}));
    EXPECT_TRUE(hotKey.registered().empty());
}

TEST_F(HotKeyServiceTest, AWaitingTaskKeepsTheServiceAliveUntilItHasRun)
{
    auto service = HotKeyService::create();
    int runs = 0;
    service->onPressed = [&] {
        ++runs;
    };
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    hotKey.press();

    // The queued task is a second owner, so this does not destroy the service yet, and its hot key
    // stays registered.
    service.reset();
    EXPECT_FALSE(hotKey.registered().empty()) << "destroyed while a press was waiting";

    mainQueue.runPending();
    EXPECT_EQ(runs, 1);
    // Running the task released the last owner, and the destructor then removed the hot key.
    EXPECT_TRUE(hotKey.registered().empty());
}

// Quitting may tear the ports down while a press still waits in the queue:
// the service that goes last must not need them any more.
TEST(HotKeyServiceLifetimeTest, AServiceThatOutlivesThePortsEndsQuietly)
{
    // Declared outside the block, so the task, and the service it owns, outlives the platform.
    std::function<void()> waitingTask;
    {
        // A local platform in place of the fixture's, whose lifetime would span the whole test.
        test::FakePlatform platform;
        auto service = HotKeyService::create();
        service->registerShortcut({35, 0x0900, "Super + Alt + P"});
        platform.hotKey.press();
        ASSERT_EQ(platform.mainQueue.tasks.size(), 1u);
        // Moved out of the queue, since a task left there would be destroyed together with the
        // platform.
        waitingTask = std::move(platform.mainQueue.tasks.front());
    }
    // The service's destructor runs here with the ports gone. Nothing is compared afterwards: the
    // test passes if this ends without touching them.
    waitingTask = nullptr; // the last owner of the service
}

} // namespace
} // namespace wordlark
