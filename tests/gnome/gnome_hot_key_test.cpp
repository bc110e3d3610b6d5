// What the settings show for the hot key under GNOME: every registration is
// refused, and the line says how to make the custom shortcut, with the
// combination as GNOME Settings reads it.

#include "gnome_hot_key.h"
#include "shortcut_option.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::gnome {
namespace {

TEST(GnomeHotKeyTest, EveryCombinationIsRefusedAndTheCustomShortcutExplained)
{
    GnomeHotKey hotKey;
    const auto result =
        hotKey.registerHotKey(0x23, CarbonModifier::command | CarbonModifier::option, [] {});
    ASSERT_TRUE(std::holds_alternative<HotKeyRefusal>(result));
    EXPECT_EQ(std::get<HotKeyRefusal>(result), HotKeyRefusal::setInCompositor);

    // A test program is not the wordlark on the PATH: its full path is written.
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    const auto line = [&](const std::string& accelerator) {
        return "run " + program + " --bind-gnome-shortcut, or in Settings > Keyboard > Custom " +
               "Shortcuts add " + accelerator + " running " + program + " --open";
    };
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<std::string> binding;
    };
    for (const Case& row : {
             Case{0x23, CarbonModifier::command | CarbonModifier::option, line("<Alt><Super>p")},
             Case{0x31, CarbonModifier::control | CarbonModifier::shift,
                  line("<Shift><Control>space")},
             // No position for the code: nothing to bind.
             Case{0xFFFF, CarbonModifier::command, std::nullopt},
         }) {
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(hotKey.compositorBinding(row.keyCode, row.modifiers), row.binding);
    }
}

} // namespace
} // namespace wordlark::gnome
