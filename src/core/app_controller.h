#pragma once

#include "app_window.h"
#include "command_panel_controller.h"
#include "hot_key_port.h"
#include "subscription.h"
#include "target_application.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wordlark {

class HotKeyService;
class PasteService;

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
    // Shown once the workspace is ready: a panel shown while it still starts
    // would know no target and might stay behind the window in front.
    void showCommandPanel();
    void showSettings();

    // Told once how a command of the command line ended, with the sentence
    // for the user.
    using CommandReply = std::function<void(bool succeeded, const std::string& message)>;
    // `wordlark --paste KEYWORD`: the prompt pasted into the window in front
    // by the road Return takes, without the panel; answered once the keys
    // are sent or the paste is dropped. A prompt with fields to fill in
    // opens the panel with them instead, and that is the answer.
    void pasteFromCommandLine(const std::string& keyword, CommandReply reply);
    // `wordlark --new KEYWORD`: the clipboard's text saved as a new prompt.
    void savePromptFromClipboard(const std::string& keyword, CommandReply reply);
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
    CommandPanelController& commandPanel();
    void showReadyCommandPanel();
    // The window a command of the command line pastes into: the one in front
    // when it runs, or, where that is one of Wordlark's own, the one before.
    std::optional<TargetApplication> commandTarget();

    Windows m_windows;
    std::shared_ptr<HotKeyService> m_hotKeyService;
    // One for the panel and the command line: a newer paste replaces one
    // still waiting, whichever asked for it.
    std::shared_ptr<PasteService> m_pasteService;
    std::unique_ptr<CommandPanelController> m_commandPanelController;
    std::unique_ptr<AppWindow> m_settingsWindow;
    std::optional<TargetApplication> m_targetApplication;
    Subscription m_activationObserver;
    Subscription m_shortcutObserver;
    Subscription m_preferenceObserver;
    // A show waiting for the workspace.
    Subscription m_pendingShow;
};

} // namespace wordlark
