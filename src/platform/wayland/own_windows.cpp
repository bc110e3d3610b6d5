/*
 * Answers both questions from the state Qt already holds in this process.
 */
#include "own_windows.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>

namespace wordlark::wayland {

bool qtWindowHoldsKeyboard(std::uint64_t windowId)
{
    const QWindow* focused = QGuiApplication::focusWindow();
    // Without a focus window the answer is false for every id.
    return focused != nullptr && static_cast<std::uint64_t>(focused->winId()) == windowId;
}

bool qtWindowShown()
{
    const auto windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWindow* window) { return window->isVisible(); });
}

} // namespace wordlark::wayland
