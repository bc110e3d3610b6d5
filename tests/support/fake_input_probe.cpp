// Says whether the compositor offers KWin's fake input to this program, as
// KWin does only to a program at the path a launcher entry names: prints
// "offered" (exit status 0) or "not offered" (1); 2 without a compositor.
// Tests copy it to the paths they have KWin judge.

#include "wayland_display.h"

#include <cstdio>

int main()
{
    const auto display = wordlark::wayland::WaylandDisplay::connect();
    if (!display) {
        std::fputs("no compositor at WAYLAND_DISPLAY\n", stderr);
        return 2;
    }
    const bool offered = display->fakeInput() != nullptr;
    std::puts(offered ? "offered" : "not offered");
    return offered ? 0 : 1;
}
