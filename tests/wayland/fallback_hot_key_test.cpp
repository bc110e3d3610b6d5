// Which of two hot key ports answers: the preferred one unless it finds no
// service at all; then the fallback, whose binding and desktop shortcut the
// settings show.

#include "fake_ports.h"
#include "fallback_hot_key.h"
#include "hot_key_registration.h"

#include <gtest/gtest.h>

namespace wordlark::wayland {
namespace {

TEST(FallbackHotKeyTest, ThePreferredPortAnswersUnlessItFindsNoService)
{
    struct Case {
        const char* name;
        std::optional<HotKeyRefusal> preferred;
        std::optional<HotKeyRefusal> result;
        bool fallbackAsked;
    };
    for (const Case& row : {
             Case{"granted", std::nullopt, std::nullopt, false},
             // A service that declined spoke for the desktop.
             Case{"declined", HotKeyRefusal::refusedByDesktop, HotKeyRefusal::refusedByDesktop,
                  false},
             Case{"taken", HotKeyRefusal::heldByAnotherProgram, HotKeyRefusal::heldByAnotherProgram,
                  false},
             Case{"no service", HotKeyRefusal::noShortcutService, HotKeyRefusal::setInCompositor,
                  true},
         }) {
        SCOPED_TRACE(row.name);
        test::FakeHotKey preferred;
        test::FakeHotKey fallback;
        test::FakeDesktopShortcut desktop;
        preferred.refusal = row.preferred;
        fallback.desktop = &desktop;
        fallback.compositorCommand = "wordlark --open";
        FallbackHotKey hotKey(preferred, fallback);

        int presses = 0;
        const auto registration =
            test::registerHotKey(hotKey, 35, 0x0900, [&presses] { ++presses; });
        ASSERT_TRUE(registration.answered());
        EXPECT_EQ(registration.refusal(), row.result);
        EXPECT_EQ(fallback.calls().size(), row.fallbackAsked ? 1u : 0u);
        EXPECT_EQ(hotKey.desktopShortcut(), row.fallbackAsked ? &desktop : nullptr);
        EXPECT_EQ(hotKey.compositorBinding(35, 0x0900),
                  row.fallbackAsked ? std::optional<std::string>("bind 35 2304 wordlark --open")
                                    : std::nullopt);
        preferred.press();
        EXPECT_EQ(presses, row.preferred ? 0 : 1);
    }
}

// A preferred port that answers later (a portal) is waited for; only its
// answer that it found no service turns to the fallback.
TEST(FallbackHotKeyTest, APreferredPortThatAnswersLaterIsWaitedFor)
{
    test::FakeHotKey preferred;
    test::FakeHotKey fallback;
    preferred.answerLater = true;
    preferred.refusal = HotKeyRefusal::noShortcutService;
    FallbackHotKey hotKey(preferred, fallback);

    const auto registration = test::registerHotKey(hotKey, 35, 0x0900);
    EXPECT_FALSE(registration.answered());
    EXPECT_TRUE(fallback.calls().empty());
    preferred.answer();
    EXPECT_TRUE(registration.granted());
    EXPECT_EQ(fallback.registered().size(), 1u);
}

TEST(FallbackHotKeyTest, EachRegistrationAsksThePreferredPortAgain)
{
    test::FakeHotKey preferred;
    test::FakeHotKey fallback;
    test::FakeDesktopShortcut desktop;
    fallback.desktop = &desktop;
    FallbackHotKey hotKey(preferred, fallback);

    preferred.refusal = HotKeyRefusal::noShortcutService;
    const auto first = test::registerHotKey(hotKey, 35, 0x0900);
    EXPECT_EQ(hotKey.desktopShortcut(), &desktop);

    // The portal has started since.
    preferred.refusal.reset();
    const auto second = test::registerHotKey(hotKey, 35, 0x0900);
    EXPECT_TRUE(second.granted());
    EXPECT_EQ(hotKey.desktopShortcut(), nullptr);
    EXPECT_EQ(preferred.registered().size(), 1u);
}

} // namespace
} // namespace wordlark::wayland
