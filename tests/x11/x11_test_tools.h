#pragma once

#include "desktop_tools.h"
#include "qt_display.h"

#include <QWidget>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace wordlark::test {

// Loads a keymap in which Super drives Mod3 instead of Mod4 and returns once
// this process has been told of it. setxkbmap puts the usual one back.
inline void moveSuperToMod3(const std::filesystem::path& folder, const std::string& display)
{
    const auto file = folder / "keymap.xkb";
    runTool({"xkbcomp", "-w", "0", "-xkb", display, file.string()});
    std::ifstream in(file);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string keymap = buffer.str();
    for (const std::string key : {"<LWIN>", "<RWIN>", "<SUPR>"}) {
        const std::string from = "modifier_map Mod4 { " + key + " };";
        const auto at = keymap.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        keymap.replace(at, from.size(), "modifier_map Mod3 { " + key + " };");
    }
    std::ofstream(file, std::ios::trunc) << keymap;

    const x11::X11Display& watcher = qtDisplay();
    const auto before = watcher.keymapChangeCount();
    runTool({"xkbcomp", "-w", "0", file.string(), display});
    ASSERT_TRUE(spinUntil([&] { return watcher.keymapChangeCount() > before; }));
}

} // namespace wordlark::test
