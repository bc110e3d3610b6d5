#pragma once

#include "sway_session.h"

namespace wordlark::test {

// The headless sway that wayland_test_main.cpp starts, before the
// QCoreApplication and the tests, for the whole test program. Bindings and
// window rules a suite needs can be added at run time:
// testSway().runCommand("bindsym Mod4+Mod1+p exec ...").
SwaySession& testSway();

} // namespace wordlark::test
