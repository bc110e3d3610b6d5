#pragma once

#include <string_view>

namespace wordlark {

class PortKit;
struct DesktopProbe;

// One way of serving a capability that Wayland compositors offer in several
// ways (typing the paste chord, knowing other programs' windows). A back-end
// brings it, and every Wayland back-end may use it: the registry picks, for
// each capability, the first way the compositor offers, in the back-ends'
// order.
struct PortProvider {
    // As the log names it.
    std::string_view name;
    // The Wayland global it needs, named in the log; empty where it goes by
    // its desktop rather than by one global.
    std::string_view global;
    bool (*offeredBy)(const DesktopProbe& probe) = nullptr;
    // Fills in the capability's ports.
    void (*build)(PortKit& kit) = nullptr;
};

} // namespace wordlark
