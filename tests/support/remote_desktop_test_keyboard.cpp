#include "remote_desktop_test_keyboard.h"

#include "test_key_finder.h"

#include <stdexcept>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

RemoteDesktopTestKeyboard::RemoteDesktopTestKeyboard(QDBusConnection bus)
    : m_desktop(std::move(bus))
{
    if (!m_desktop.isStarted())
        throw std::runtime_error(m_desktop.problem());
}

void RemoteDesktopTestKeyboard::press(std::string_view combination)
{
    const auto parsed = TestKeyFinder::parse(combination);
    for (const xkb_keysym_t modifier : parsed.modifiers)
        send(modifier, true);
    send(parsed.key, true);
    send(parsed.key, false);
    for (auto modifier = parsed.modifiers.rbegin(); modifier != parsed.modifiers.rend(); ++modifier)
        send(*modifier, false);
}

void RemoteDesktopTestKeyboard::type(std::string_view text)
{
    for (const char c : text) {
        const xkb_keysym_t keysym = TestKeyFinder::keysymOf(c);
        send(keysym, true);
        send(keysym, false);
    }
}

void RemoteDesktopTestKeyboard::send(std::uint32_t keysym, bool pressed)
{
    if (!m_desktop.sendKeysym(keysym, pressed))
        throw std::runtime_error(m_desktop.problem());
}

} // namespace wordlark::test
