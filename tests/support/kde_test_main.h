#pragma once

#include "kwin_session.h"

namespace wordlark::test {

// The headless KWin that kde_test_main.cpp starts, before the
// QGuiApplication and the tests, for the whole test program: layouts
// "us,ru" (the first active), fake input offered to the test program itself
// and to the built wordlark program.
KwinSession& testKwin();

} // namespace wordlark::test
