// The line the settings show for binding the shortcut in sway, from the
// stored key position and modifiers: the key's code, which stays on its
// position under every layout.

#include "compositor_hot_key.h"
#include "shortcut_option.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::wayland {
namespace {

TEST(CompositorHotKeyTest, EveryCombinationIsRefusedAndWrittenAsASwayBinding)
{
    CompositorHotKey hotKey;
    const auto result =
        hotKey.registerNow(35, CarbonModifier::command | CarbonModifier::option, [] {});
    ASSERT_TRUE(std::holds_alternative<HotKeyRefusal>(result));
    EXPECT_EQ(std::get<HotKeyRefusal>(result), HotKeyRefusal::setInCompositor);

    // A test program is not the wordlark on the PATH: its full path is written.
    const std::string program = QCoreApplication::applicationFilePath().toStdString() + " --open";
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<std::string> line;
    };
    for (const Case& row : {
             Case{0x23, CarbonModifier::command | CarbonModifier::option,
                  "bindcode Mod4+Mod1+33 exec " + program},
             Case{0x31, CarbonModifier::control | CarbonModifier::shift,
                  "bindcode Ctrl+Shift+65 exec " + program},
             Case{0x7A, 0, "bindcode 67 exec " + program},
             Case{0x12, CarbonModifier::command, "bindcode Mod4+10 exec " + program},
             // No position for the code: no line.
             Case{0xFFFF, CarbonModifier::command, std::nullopt},
         }) {
        SCOPED_TRACE(row.keyCode);
        EXPECT_EQ(hotKey.compositorBinding(row.keyCode, row.modifiers), row.line);
    }
}

} // namespace
} // namespace wordlark::wayland
