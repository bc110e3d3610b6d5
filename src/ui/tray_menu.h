#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <optional>
#include <string>

namespace wordlark {

// The tray icon and its menu: "Open Wordlark", "Settings", a separator and
// "Quit". The icon waits for a tray to appear when none is there yet. It is
// the one-colour icon in the palette's text colour, redrawn when the palette
// changes, so it reads on light and dark panels alike.
class TrayMenu {
public:
    struct Actions {
        std::function<void()> openPanel;
        std::function<void()> showSettings;
        std::function<void()> quit;
    };

    explicit TrayMenu(Actions actions);

    // Says in the tooltip why the shortcut does not work; none clears it.
    void setShortcutProblem(const std::optional<std::string>& problem);

    QMenu& menu() { return m_menu; }
    QSystemTrayIcon& icon() { return m_icon; }

private:
    void updateIcon();

    QMenu m_menu;
    QSystemTrayIcon m_icon;
};

} // namespace wordlark
