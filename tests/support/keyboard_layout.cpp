#include "keyboard_layout.h"

#include "child_process.h"
#include "event_loop.h"
#include "qt_display.h"

#include <stdexcept>

namespace wordlark::test {

KeyboardLayout::KeyboardLayout(const std::string& layouts, const std::string& variants)
{
    set(layouts, variants);
}

KeyboardLayout::~KeyboardLayout()
{
    set("us");
}

void KeyboardLayout::set(const std::string& layouts, const std::string& variants)
{
    // This process (Qt too) learns of the change from events; once the
    // display has seen it, every filter has seen it.
    const x11::X11Display& display = qtDisplay();
    const auto before = display.keymapChangeCount();
    // An empty variant list clears the variants of the layouts before.
    if (runCommand({"setxkbmap", "-layout", layouts, "-variant", variants}).exitCode != 0)
        throw std::runtime_error("setxkbmap -layout " + layouts + " failed");
    if (!spinUntil([&] { return display.keymapChangeCount() > before; }))
        throw std::runtime_error("no keymap change after setxkbmap -layout " + layouts);
}

} // namespace wordlark::test
