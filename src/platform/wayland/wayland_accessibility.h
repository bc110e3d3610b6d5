#pragma once

#include "accessibility_port.h"

namespace wordlark::wayland {

class WaylandKeystroke;

// On Wayland a client may type into other programs exactly when the
// compositor gave it a virtual keyboard; there is no dialog to ask with.
class WaylandAccessibility final : public AccessibilityPort {
public:
    explicit WaylandAccessibility(const WaylandKeystroke& keystroke) : m_keystroke(keystroke) {}

    bool isTrusted(bool prompt) override;

private:
    const WaylandKeystroke& m_keystroke;
};

} // namespace wordlark::wayland
