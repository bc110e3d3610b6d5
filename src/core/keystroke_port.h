#pragma once

#include "paste_chord.h"
#include "port.h"

namespace wordlark {

// Types the paste chord into whatever holds the keyboard focus.
class KeystrokePort : public Port {
public:
    // The chord the current keymap can type for the wanted one: a keymap
    // with no Latin v at all types Shift+Insert instead.
    virtual PasteChord typeableChord(PasteChord wanted) = 0;
    // Posts the chord (keys down, then up, back to back) with no other
    // modifier held.
    virtual void sendPaste(PasteChord chord) = 0;
};

} // namespace wordlark
