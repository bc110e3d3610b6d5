// Which of two hot key ports answers: the preferred one unless it finds no
// service at all; then the fallback, whose binding and desktop shortcut the
// settings show.

#include "fake_ports.h"
#include "fallback_hot_key.h"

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
        const auto result = hotKey.registerHotKey(35, 0x0900, [&presses] { ++presses; });
        const auto* refusal = std::get_if<HotKeyRefusal>(&result);
        EXPECT_EQ(refusal == nullptr ? std::nullopt : std::optional(*refusal), row.result);
        EXPECT_EQ(fallback.calls().size(), row.fallbackAsked ? 1u : 0u);
        EXPECT_EQ(hotKey.desktopShortcut(), row.fallbackAsked ? &desktop : nullptr);
        EXPECT_EQ(hotKey.compositorBinding(35, 0x0900),
                  row.fallbackAsked ? std::optional<std::string>("bind 35 2304 wordlark --open")
                                    : std::nullopt);
        preferred.press();
        EXPECT_EQ(presses, row.preferred ? 0 : 1);
    }
}

TEST(FallbackHotKeyTest, EachRegistrationAsksThePreferredPortAgain)
{
    test::FakeHotKey preferred;
    test::FakeHotKey fallback;
    test::FakeDesktopShortcut desktop;
    fallback.desktop = &desktop;
    FallbackHotKey hotKey(preferred, fallback);

    preferred.refusal = HotKeyRefusal::noShortcutService;
    hotKey.registerHotKey(35, 0x0900, [] {});
    EXPECT_EQ(hotKey.desktopShortcut(), &desktop);

    // The portal has started since.
    preferred.refusal.reset();
    const auto result = hotKey.registerHotKey(35, 0x0900, [] {});
    EXPECT_TRUE(std::holds_alternative<Subscription>(result));
    EXPECT_EQ(hotKey.desktopShortcut(), nullptr);
    EXPECT_EQ(preferred.registered().size(), 1u);
}

} // namespace
} // namespace wordlark::wayland
