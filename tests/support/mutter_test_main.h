#pragma once

#include "mutter_session.h"
#include "remote_desktop_test_keyboard.h"

namespace wordlark::test {

// The headless mutter that mutter_test_main.cpp starts, before the
// QCoreApplication and the tests, for the whole test program.
MutterSession& testMutter();

// The seat's keyboard for the whole program, as a real session has one: a
// headless mutter's seat has none until a remote desktop session adds one,
// and windows get the keyboard (GTK's focus-in) only from then on; they lose
// it again when the session ends.
RemoteDesktopTestKeyboard& testKeyboard();

} // namespace wordlark::test
