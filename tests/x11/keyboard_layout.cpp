#include "keyboard_layout.h"

#include "child_process.h"
#include "event_loop.h"
#include "x11_connection.h"
#include "x11_keymap.h"

#include <stdexcept>

namespace wordlark::test {

KeyboardLayout::KeyboardLayout(const std::string& layouts)
{
    set(layouts);
}

KeyboardLayout::~KeyboardLayout()
{
    set("us");
}

void KeyboardLayout::set(const std::string& layouts)
{
    // Keymaps in this process (and Qt's) learn of the change from events;
    // once this one has seen it, every other filter has seen it too.
    x11::X11Keymap watcher(x11::X11Connection::fromQt().value().connection);
    const auto before = watcher.changeCount();
    if (runCommand({"setxkbmap", "-layout", layouts}).exitCode != 0)
        throw std::runtime_error("setxkbmap -layout " + layouts + " failed");
    if (!spinUntil([&] { return watcher.changeCount() > before; }))
        throw std::runtime_error("no keymap change after setxkbmap -layout " + layouts);
}

} // namespace wordlark::test
