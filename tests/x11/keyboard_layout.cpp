#include "keyboard_layout.h"

#include "child_process.h"
#include "event_loop.h"
#include "x11_connection.h"
#include "x11_keymap.h"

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
    // Keymaps in this process (and Qt's) learn of the change from events;
    // once this one has seen it, every other filter has seen it too.
    x11::X11Keymap watcher(x11::X11Connection::fromQt().value().connection);
    const auto before = watcher.changeCount();
    // An empty variant list clears the variants of the layouts before.
    if (runCommand({"setxkbmap", "-layout", layouts, "-variant", variants}).exitCode != 0)
        throw std::runtime_error("setxkbmap -layout " + layouts + " failed");
    if (!spinUntil([&] { return watcher.changeCount() > before; }))
        throw std::runtime_error("no keymap change after setxkbmap -layout " + layouts);
}

} // namespace wordlark::test
