#pragma once

#include "app_window.h"
#include "command_panel_controller.h"
#include "hot_key_port.h"
#include "subscription.h"
#include "target_application.h"

#include <functional>
#include <memory>
#include <optional>

namespace wordlark {

class HotKeyService;

// The application's rules, whatever draws the windows: which window a paste
// goes to, the hot key (registered at launch and after every shortcut
// change), and showing the command panel and the settings window.
class AppController : public std::enable_shared_from_this<AppController> {
public:
    // How the user interface builds Wordlark's two windows, each on first use.
    struct Windows {
        CommandPanelController::WindowFactory commandPanel;
        std::function<std::unique_ptr<AppWindow>()> settings;
    };

    // The class of Wordlark's own windows: their activations are not targets.
    static constexpr std::string_view ownWindowClass = "Wordlark";
    // Compared without regard to case.
    static bool isOwnWindowClass(const std::optional<std::string>& windowClass);

    static std::shared_ptr<AppController> create(Windows windows);
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // Logs the launch, takes the window in front as the first target, follows
    // activations and shortcut changes, and registers the stored shortcut.
    void applicationDidFinishLaunching();
    void showCommandPanel();
    void showSettings();
    // Before the program ends: an open panel is dismissed, so that the
    // user's input source comes back.
    void applicationWillTerminate();

    const std::optional<TargetApplication>& targetApplication() const
    {
        return m_targetApplication;
    }
    // Why the desktop refused the hot key; none while it is registered.
    const std::optional<HotKeyRefusal>& hotKeyRefusal() const;
    // The stored shortcut's registration, for what shows its state.
    HotKeyService& hotKeyService() const { return *m_hotKeyService; }
    // None before the first show.
    CommandPanelController* commandPanelController() const
    {
        return m_commandPanelController.get();
    }
    AppWindow* settingsWindow() const { return m_settingsWindow.get(); }

private:
    explicit AppController(Windows windows);

    void shortcutDidChange();
    // The stored shortcut, or the default with a log line saying why.
    void registerStoredShortcut();
    void updateTargetApplication(const std::optional<TargetApplication>& application);

    Windows m_windows;
    std::shared_ptr<HotKeyService> m_hotKeyService;
    std::unique_ptr<CommandPanelController> m_commandPanelController;
    std::unique_ptr<AppWindow> m_settingsWindow;
    std::optional<TargetApplication> m_targetApplication;
    Subscription m_activationObserver;
    Subscription m_shortcutObserver;
    Subscription m_preferenceObserver;
};

} // namespace wordlark
