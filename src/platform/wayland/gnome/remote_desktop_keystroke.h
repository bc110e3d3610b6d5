#pragma once

#include "keystroke_port.h"

namespace wordlark::gnome {

class MutterRemoteDesktop;

// Types the paste chord through mutter's remote desktop service, by keysym:
// mutter presses the keys that type them in the user's current layout, so
// the chord is right under Dvorak as under QWERTY. Mutter looks a keysym up
// in the current layout only and drops one it lacks: under a layout without
// a Latin v (Russian, Greek) Ctrl+V does not arrive, where Shift+Insert would.
class RemoteDesktopKeystroke final : public KeystrokePort {
public:
    explicit RemoteDesktopKeystroke(MutterRemoteDesktop& desktop) : m_desktop(desktop) {}

    // Which layout is current is mutter's to know: every chord is asked for as it is.
    PasteChord typeableChord(PasteChord wanted) override { return wanted; }
    void sendPaste(PasteChord chord) override;

private:
    MutterRemoteDesktop& m_desktop;
};

} // namespace wordlark::gnome
