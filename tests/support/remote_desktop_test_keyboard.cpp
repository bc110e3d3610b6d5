/*
 * Turns key combinations and text into single key-down and key-up events, sent by keysym through a
 * mutter remote desktop session. The constructor waits for that session, and both ways of typing
 * go through send(), which throws when an event is not accepted.
 */
#include "remote_desktop_test_keyboard.h"

#include "test_key_finder.h"

#include <QCoreApplication>
#include <chrono>
#include <stdexcept>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::test {

RemoteDesktopTestKeyboard::RemoteDesktopTestKeyboard(QDBusConnection bus)
    : m_desktop(std::move(bus))
{
    // The session starts without anyone waiting for it: a test's keyboard
    // waits here, so that one that cannot type fails before its first key.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Turning the event loop lets the session's D-Bus replies arrive while this waits. The loop
    // ends early when the desktop becomes unusable, so a known problem is reported without using
    // up the 10 seconds.
    while (!m_desktop.isStarted() && m_desktop.isUsable() &&
           std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!m_desktop.isStarted())
        throw std::runtime_error(m_desktop.problem().empty() ? "mutter did not start the session"
                                                             : m_desktop.problem());
}

void RemoteDesktopTestKeyboard::press(std::string_view combination)
{
    const auto parsed = TestKeyFinder::parse(combination);
    for (const xkb_keysym_t modifier : parsed.modifiers)
        send(modifier, true);
    send(parsed.key, true);
    send(parsed.key, false);
    // Modifiers are released in reverse, as nested keys: Ctrl and Shift with v give Ctrl down,
    // Shift down, v down, v up, Shift up, Ctrl up.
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
