#pragma once

#include <string>

namespace wordlark {
class ClipboardSnapshotPort;
class PortKit;
struct PortProvider;
} // namespace wordlark

namespace wordlark::wayland {

// The paste chord typed on a virtual keyboard of Wordlark's own, where the
// compositor offers zwp_virtual_keyboard_manager_v1 (WaylandKeystroke,
// WaylandAccessibility).
const PortProvider& virtualKeyboardKeys();
// Other programs' windows through wlr foreign-toplevel management, where the
// compositor offers it (WaylandWorkspace).
const PortProvider& foreignToplevelWindows();
// The clipboard given back through wlr data-control where the compositor
// offers it (DataControlClipboard); elsewhere not at all, for the reason
// given.
ClipboardSnapshotPort& clipboardSnapshot(PortKit& kit, std::string unavailableReason);

} // namespace wordlark::wayland
