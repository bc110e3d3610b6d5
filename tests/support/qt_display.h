#pragma once

#include "x11_display.h"

namespace wordlark::test {

// The display object over the test's QApplication connection, made on first
// use and kept until the process ends (after the QApplication).
x11::X11Display& qtDisplay();

} // namespace wordlark::test
