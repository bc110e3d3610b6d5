#pragma once

#include "settings_view.h"

#include <QWidget>
#include <memory>

namespace wordlark {

// Owns the settings window: fixed size, a close button only, the settings
// form as its content. Closing hides it; the next request shows it again.
class SettingsWindowController {
public:
    explicit SettingsWindowController(SettingsView::FolderChooser chooseFolder = {});
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    QWidget* window() const { return m_window.get(); }
    SettingsView& view() const { return *m_view; }

private:
    std::unique_ptr<QWidget> m_window;
    SettingsView* m_view;
};

} // namespace wordlark
