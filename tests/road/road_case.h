#pragma once

#include "wayland_target_window.h"

#include <ostream>
#include <string>
#include <vector>

namespace wordlark::test {

// One trip along the road through the built program under a headless
// compositor: a row of the road table every desktop runs.
struct RoadCase {
    const char* name;
    WaylandTargetWindow::Toolkit toolkit;
    // Typed into the panel, then these keys pressed.
    std::string typed;
    std::vector<std::string> keys;
    // Closes the target while the panel is open.
    bool closeTarget = false;
    // What the target (and a bystander window) hold afterwards.
    std::string expectedText;
    // Whether the panel keeps the keyboard.
    bool panelStays = false;
    std::vector<std::string> logLines;
};

inline void PrintTo(const RoadCase& row, std::ostream* out)
{
    *out << row.name;
}

// The panel's app_id, and a prompt with what a paste must keep exactly:
// lines, a tab, letters outside ASCII.
inline constexpr const char* panelAppId = "wordlark";
inline const std::string roadPromptText = "Dear team,\n\tthanks — ünïcödé ✓\n";

} // namespace wordlark::test
