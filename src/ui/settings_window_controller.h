#pragma once

#include "settings_view.h"
#include "widget_window.h"

namespace wordlark {

// Owns the settings window: at least 560 x 390 and as large as its content
// needs at the application font, not resizable, a close button only, the
// settings form as its content. Closing hides it; the next request shows it
// again. Where nothing else draws its title bar, it draws its own
// (TitleBar::own).
class SettingsWindowController final : public WidgetWindow {
public:
    enum class TitleBar { desktops, own };

    explicit SettingsWindowController(SettingsView::FolderChooser chooseFolder = {},
                                      HotKeyService* hotKey = nullptr,
                                      TitleBar titleBar = TitleBar::desktops);

    SettingsView& view() const { return *m_view; }

private:
    SettingsView* m_view;
};

} // namespace wordlark
