// The shortcut written as a GNOME accelerator, and read back by GTK's own
// parser (through Python's GObject bindings) as the same key and modifiers.

#include "child_process.h"
#include "gnome_accelerator.h"
#include "shortcut_option.h"
#include "us_key_names.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace wordlark::gnome {
namespace {

// "keyval mask" as gtk_accelerator_parse reads the accelerator; "0 0" when it cannot.
std::string parsedByGtk(const std::string& accelerator)
{
    return test::runCommand({"/usr/bin/python3", "-c",
                             "import sys\n"
                             "import gi\n"
                             "gi.require_version('Gtk', '3.0')\n"
                             "from gi.repository import Gtk\n"
                             "key, mask = Gtk.accelerator_parse(sys.argv[1])\n"
                             "print(key, int(mask))\n",
                             accelerator})
        .output;
}

TEST(GnomeAcceleratorTest, TheShortcutReadsBackAsTheSameKeyAndModifiers)
{
    // GDK's modifier bits and keysyms.
    constexpr unsigned shift = 1u << 0, control = 1u << 2, alt = 1u << 3, super = 1u << 26;
    struct Case {
        std::uint32_t keyCode;
        std::uint32_t modifiers;
        std::optional<std::string> accelerator;
        std::string parsed;
    };
    const xkb::UsKeyNames keyNames;
    for (const Case& row : {
             Case{0x23, CarbonModifier::command | CarbonModifier::option, "<Alt><Super>p",
                  std::to_string(0x70) + " " + std::to_string(alt | super)},
             Case{0x31, CarbonModifier::control | CarbonModifier::shift, "<Shift><Control>space",
                  std::to_string(0x20) + " " + std::to_string(shift | control)},
             Case{0x7A, 0, "F1", std::to_string(0xffbe) + " 0"},
             Case{0x12, CarbonModifier::command, "<Super>1",
                  std::to_string(0x31) + " " + std::to_string(super)},
             Case{0x2B, CarbonModifier::control | CarbonModifier::option, "<Control><Alt>comma",
                  std::to_string(0x2c) + " " + std::to_string(control | alt)},
             // No position for the code: no accelerator.
             Case{0xFFFF, CarbonModifier::command, std::nullopt, ""},
         }) {
        SCOPED_TRACE(row.keyCode);
        const auto accelerator = gnomeAccelerator(keyNames, row.keyCode, row.modifiers);
        EXPECT_EQ(accelerator, row.accelerator);
        if (accelerator) {
            EXPECT_EQ(parsedByGtk(*accelerator), row.parsed + "\n");
        }
    }
}

} // namespace
} // namespace wordlark::gnome
