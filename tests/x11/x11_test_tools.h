#pragma once

#include "child_process.h"
#include "event_loop.h"
#include "x11_connection.h"
#include "x11_keymap.h"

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

// Runs a command-line tool against the test's X server and expects success.
inline void runTool(const std::vector<std::string>& argv)
{
    const CommandResult result = runCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << argv.front() << " failed";
}

// Shows the window and gives it the keyboard focus; false when that fails.
inline bool showAndActivate(QWidget& window)
{
    // openbox drops a map request that arrives while it is still starting up:
    // map the window again until it shows.
    const auto exposed = [&] {
        return window.windowHandle()->isExposed();
    };
    window.show();
    for (int attempt = 0; attempt < 5 && !spinUntil(exposed, std::chrono::seconds(2)); ++attempt) {
        window.hide();
        window.show();
    }
    if (!window.windowHandle()->isExposed())
        return false;
    // As a pager would: openbox leaves the focus where it is for a new window
    // of a program that has seen no input yet.
    runTool({"xdotool", "windowactivate", std::to_string(window.winId())});
    return spinUntil([&] { return window.isActiveWindow(); });
}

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

    x11::X11Keymap watcher(x11::X11Connection::fromQt().value().connection);
    const auto before = watcher.changeCount();
    runTool({"xkbcomp", "-w", "0", file.string(), display});
    ASSERT_TRUE(spinUntil([&] { return watcher.changeCount() > before; }));
}

} // namespace wordlark::test
