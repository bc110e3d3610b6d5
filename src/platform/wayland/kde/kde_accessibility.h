#pragma once

#include "accessibility_port.h"

#include <filesystem>
#include <string>

namespace wordlark::wayland {

class KdeFakeInputKeystroke;

// Under KWin a program may type into others when KWin offered it fake input,
// which KWin does for programs a launcher entry names. The package installs
// that entry; a build run from elsewhere gets one of its own in the user's
// folder when the user asks (Check), which KWin reads at its next start.
class KdeAccessibility final : public AccessibilityPort {
public:
    KdeAccessibility(const KdeFakeInputKeystroke& keystroke, std::filesystem::path program);

    bool isTrusted(bool prompt) override;
    std::string advice() override;

private:
    const KdeFakeInputKeystroke& m_keystroke;
    std::filesystem::path m_program;
    // Why the entry could not be written; empty once it was, or before.
    std::string m_failure;
    bool m_written = false;
};

} // namespace wordlark::wayland
