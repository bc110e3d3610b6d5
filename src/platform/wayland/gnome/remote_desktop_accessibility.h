#pragma once

#include "accessibility_port.h"

namespace wordlark::gnome {

class MutterRemoteDesktop;

// Under GNOME, Wordlark may type into other programs exactly while mutter's
// remote desktop session it opened at start runs; mutter asks no question.
class RemoteDesktopAccessibility final : public AccessibilityPort {
public:
    explicit RemoteDesktopAccessibility(const MutterRemoteDesktop& desktop) : m_desktop(desktop) {}

    bool isTrusted(bool prompt) override;
    // Why mutter's session is not running; empty while it runs.
    std::string advice() override;

private:
    const MutterRemoteDesktop& m_desktop;
};

} // namespace wordlark::gnome
