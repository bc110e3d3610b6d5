#pragma once

#include "observer_list.h"
#include "target_application.h"

#include <memory>
#include <optional>

namespace wordlark {

class CommandPanelController;
class HotKeyService;
class SettingsWindowController;

// The program's switchboard: start-up, the target application, the hot key,
// and showing the command panel and the settings window.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    static std::shared_ptr<AppDelegate> create();
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    void showCommandPanel();
    void showSettings();

    const std::optional<TargetApplication>& targetApplication() const
    {
        return m_targetApplication;
    }
    CommandPanelController* commandPanelController() const
    {
        return m_commandPanelController.get();
    }
    SettingsWindowController* settingsWindowController() const
    {
        return m_settingsWindowController.get();
    }

private:
    AppDelegate();

    void applicationDidActivate(const TargetApplication& application);
    void shortcutDidChange();
    void updateTargetApplication(const std::optional<TargetApplication>& application);

    std::unique_ptr<CommandPanelController> m_commandPanelController;
    std::unique_ptr<SettingsWindowController> m_settingsWindowController;
    std::shared_ptr<HotKeyService> m_hotKeyService;
    std::optional<TargetApplication> m_targetApplication;
    std::optional<ObserverList<const TargetApplication&>::Id> m_activationObserver;
    std::optional<ObserverList<>::Id> m_shortcutObserver;
};

} // namespace wordlark
