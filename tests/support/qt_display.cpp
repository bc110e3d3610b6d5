#include "qt_display.h"

#include <stdexcept>

namespace wordlark::test {

x11::X11Display& qtDisplay()
{
    // Never destroyed: the QApplication it filters for is gone by then.
    static x11::X11Display* const display = [] {
        auto made = x11::X11Display::fromQt();
        if (!made)
            throw std::runtime_error("the test's QApplication does not run on X11");
        return made.release();
    }();
    return *display;
}

} // namespace wordlark::test
