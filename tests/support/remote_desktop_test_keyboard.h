#pragma once

#include "mutter_remote_desktop.h"

#include <cstdint>
#include <string_view>

namespace wordlark::test {

// Types into whatever window has the keyboard under the test's mutter,
// through a session of mutter's remote desktop service of its own (on
// $DBUS_SESSION_BUS_ADDRESS unless told another bus), by keysym: mutter picks
// the keys, and the Shift level, of its current layout. No pause is needed
// between keys.
class RemoteDesktopTestKeyboard {
public:
    // Returns once mutter has started the session (the Qt event loop turns
    // meanwhile); throws when it does not. Qt connects its session
    // bus once per process: a program that starts mutter more than once
    // hands each keyboard a connection to that mutter's bus.
    explicit RemoteDesktopTestKeyboard(QDBusConnection bus = QDBusConnection::sessionBus());

    // Presses and releases a combination of modifiers (Super, Alt, Ctrl,
    // Shift) and one key named as xkbcommon names keysyms: "Ctrl+v",
    // "Return", "Escape".
    void press(std::string_view combination);
    // Types text, one keysym per character (a line feed is Return).
    void type(std::string_view text);

private:
    void send(std::uint32_t keysym, bool pressed);

    gnome::MutterRemoteDesktop m_desktop;
};

} // namespace wordlark::test
