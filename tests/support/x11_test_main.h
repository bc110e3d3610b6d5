#pragma once

#include "x_server.h"

namespace wordlark::test {

// The private X server (with openbox) that x11_test_main.cpp starts before the
// QApplication and the tests of a suite.
XServer& testXServer();

} // namespace wordlark::test
