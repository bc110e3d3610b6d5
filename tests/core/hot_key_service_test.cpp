#include "fake_platform.h"
#include "hot_key_service.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using test::FakeHotKey;
using test::FakeMainQueue;

constexpr std::uint32_t wlrk = 0x574C726B;

long countOf(const std::vector<std::string>& lines, const std::string& line)
{
    return std::count(lines.begin(), lines.end(), line);
}

class HotKeyServiceTest : public testing::Test {
protected:
    HotKeyServiceTest() { platform.enableLogging(); }

    test::FakePlatform platform;
    FakeHotKey& hotKey = platform.hotKey;
    FakeMainQueue& mainQueue = platform.mainQueue;
};

TEST_F(HotKeyServiceTest, ConstructionInstallsTheHandlerAndRegistersNothing)
{
    const auto service = HotKeyService::create();
    EXPECT_EQ(hotKey.calls, std::vector<std::string>{"install handler 1"});
    EXPECT_TRUE(hotKey.registered.empty());
    EXPECT_TRUE(platform.logLines().empty());
}

TEST_F(HotKeyServiceTest, RegistersWithTheWlrkSignatureAndIdOneAfterLogging)
{
    const auto service = HotKeyService::create();
    std::vector<std::string> logAtRegistration;
    hotKey.onRegister = [&] {
        logAtRegistration = platform.logLines();
    };

    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    ASSERT_EQ(hotKey.registered.size(), 1u);
    const auto& registration = hotKey.registered.begin()->second;
    EXPECT_EQ(registration.keyCode, 35u);
    EXPECT_EQ(registration.modifiers, 0x0900u);
    EXPECT_EQ(registration.signature, wlrk);
    EXPECT_EQ(registration.id, 1u);
    EXPECT_EQ(logAtRegistration, std::vector<std::string>{"register shortcut: Super + Alt + P"});
}

TEST_F(HotKeyServiceTest, ReRegisteringRemovesTheOldHotKeyFirstAndLogsEachTime)
{
    const auto service = HotKeyService::create();
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    service->registerShortcut({40, 0x1200, "Ctrl + Shift + K"});

    EXPECT_EQ(hotKey.calls,
              (std::vector<std::string>{"install handler 1", "register 35 2304", "unregister 2",
                                        "register 35 2304", "unregister 3", "register 40 4608"}));
    ASSERT_EQ(hotKey.registered.size(), 1u);
    EXPECT_EQ(hotKey.registered.begin()->second.keyCode, 40u);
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
        runs.push_back(++pressNumber);
    };
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    hotKey.press();
    hotKey.press();
    EXPECT_TRUE(runs.empty()) << "onPressed ran inside the platform's dispatch";
    EXPECT_EQ(mainQueue.tasks.size(), 2u);

    mainQueue.runPending();
    EXPECT_EQ(runs, (std::vector<int>{1, 2}));
}

TEST_F(HotKeyServiceTest, APressWithoutOnPressedDoesNothing)
{
    const auto service = HotKeyService::create();
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    hotKey.press();
    mainQueue.runPending();

    // Set afterwards, it serves the next press.
    int runs = 0;
    service->onPressed = [&] {
        ++runs;
    };
    hotKey.press();
    mainQueue.runPending();
    EXPECT_EQ(runs, 1);
}

TEST_F(HotKeyServiceTest, ARefusedRegistrationLeavesNoHotKeyUntilTheNextOne)
{
    const auto service = HotKeyService::create();
    int runs = 0;
    service->onPressed = [&] {
        ++runs;
    };
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    hotKey.refuse = true;
    service->registerShortcut({2, 0x0100, "Super + D"});
    EXPECT_TRUE(hotKey.registered.empty()) << "the old combination must not stay active";
    EXPECT_EQ(countOf(platform.logLines(), "register shortcut: Super + D"), 1);
    hotKey.press();
    mainQueue.runPending();
    EXPECT_EQ(runs, 0);

    // Nothing to remove before the next attempt.
    hotKey.refuse = false;
    hotKey.calls.clear();
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});
    EXPECT_EQ(hotKey.calls, std::vector<std::string>{"register 35 2304"});
    hotKey.press();
    mainQueue.runPending();
    EXPECT_EQ(runs, 1);
}

TEST_F(HotKeyServiceTest, DestructionRemovesHotKeyAndHandler)
{
    auto service = HotKeyService::create();
    int runs = 0;
    service->onPressed = [&] {
        ++runs;
    };
    service->registerShortcut({35, 0x0900, "Super + Alt + P"});

    service.reset();
    EXPECT_EQ(hotKey.calls, (std::vector<std::string>{"install handler 1", "register 35 2304",
                                                      "unregister 2", "remove handler 1"}));
    EXPECT_TRUE(hotKey.handlers.empty());
    EXPECT_TRUE(hotKey.registered.empty());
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

    service.reset();
    EXPECT_FALSE(hotKey.registered.empty()) << "destroyed while a press was waiting";

    mainQueue.runPending();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hotKey.registered.empty());
    EXPECT_TRUE(hotKey.handlers.empty());
}

TEST(FourCharCodeTest, PacksTheBytesFirstOnTop)
{
    struct Case {
        std::string text;
        std::uint32_t code;
    };
    for (const Case& row : std::vector<Case>{{"WLrk", wlrk},
                                             {"", 0},
                                             {"A", 0x41},
                                             {"\xFF\xFF\xFF\xFF", 0xFFFFFFFF},
                                             {"abcde", 0x62636465}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(HotKeyService::fourCharCode(row.text), row.code);
    }
}

} // namespace
} // namespace wordlark
