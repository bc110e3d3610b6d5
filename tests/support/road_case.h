#pragma once

#include "wayland_target_window.h"

#include <ostream>
#include <string>
#include <vector>

namespace wordlark::test {

// One trip along the road through the built program under a headless
// compositor, for the road tables of every compositor.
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

// A desktop's own cases, then those every desktop's road takes: a GTK
// target, Escape, an unknown keyword, and, where the desktop tells Wordlark
// about closed windows, the target closed while the panel is open.
inline std::vector<RoadCase> withRoadCasesOfEveryDesktop(std::vector<RoadCase> cases,
                                                         bool closedWindowsAreTold = true)
{
    using Toolkit = WaylandTargetWindow::Toolkit;
    const RoadCase common[] = {
        RoadCase{
            .name = "GtkTarget",
            .toolkit = Toolkit::gtk,
            .typed = "greeting",
            .keys = {"Return"},
            .expectedText = roadPromptText,
            .logLines = {"show command panel", "run command: greeting", "run succeeded: greeting"}},
        RoadCase{.name = "Escape",
                 .toolkit = Toolkit::qt,
                 .typed = "greeting",
                 .keys = {"Escape"},
                 .expectedText = "",
                 .logLines = {"show command panel"}},
        RoadCase{.name = "UnknownKeywordKeepsThePanel",
                 .toolkit = Toolkit::qt,
                 .typed = "missing",
                 .keys = {"Return"},
                 .expectedText = "",
                 .panelStays = true,
                 .logLines = {"run command: missing", "run failed: not found missing"}},
        RoadCase{.name = "TargetClosedMeanwhile",
                 .toolkit = Toolkit::gtk,
                 .typed = "greeting",
                 .keys = {"Return"},
                 .closeTarget = true,
                 .expectedText = "",
                 .panelStays = true,
                 .logLines = {"run command: greeting", "run failed: target application missing"}},
    };
    for (const RoadCase& row : common)
        if (closedWindowsAreTold || !row.closeTarget)
            cases.push_back(row);
    return cases;
}

} // namespace wordlark::test
