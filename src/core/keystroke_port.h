#pragma once

#include "port.h"

namespace wordlark {

// Posts one paste keystroke (key down and up, back to back) to whatever holds
// the keyboard focus, with no other modifier held.
class KeystrokePort : public Port {
public:
    virtual void sendPaste() = 0;
};

} // namespace wordlark
