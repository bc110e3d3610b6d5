#include "own_windows.h"

#include <QGuiApplication>
#include <QWindow>

namespace wordlark::wayland {

bool qtWindowHoldsKeyboard(std::uint64_t windowId)
{
    const QWindow* focused = QGuiApplication::focusWindow();
    return focused != nullptr && static_cast<std::uint64_t>(focused->winId()) == windowId;
}

} // namespace wordlark::wayland
