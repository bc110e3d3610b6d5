#include "app_controller.h"

#include "app_logger.h"
#include "hot_key_service.h"
#include "main_queue_port.h"
#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "shortcut_store.h"
#include "workspace_port.h"

#include <algorithm>
#include <cctype>

namespace wordlark {

std::shared_ptr<AppController> AppController::create(Windows windows)
{
    return std::shared_ptr<AppController>(new AppController(std::move(windows)));
}

AppController::AppController(Windows windows)
    : m_windows(std::move(windows)), m_hotKeyService(HotKeyService::create())
{
}

void AppController::applicationDidFinishLaunching()
{
    AppLogger::shared().log("app launched");
    WorkspacePort& workspace = Platform::workspace();
    updateTargetApplication(workspace.frontmostApplication());

    const std::weak_ptr<AppController> weakSelf = weak_from_this();
    m_activationObserver = workspace.activations().add([weakSelf](const TargetApplication& app) {
        if (const auto self = weakSelf.lock())
            self->updateTargetApplication(app);
    });
    m_shortcutObserver = ShortcutStore::shortcutDidChange().add([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->shortcutDidChange();
    });
    // A shortcut edited in the settings file by hand: looked at once the
    // change is complete, since a recording writes its three keys one by one
    // and announces itself after them.
    m_preferenceObserver = Platform::preferences().changes().add([weakSelf](std::string_view key) {
        if (key != PreferenceKeys::shortcutKeyCode && key != PreferenceKeys::shortcutModifiers &&
            key != PreferenceKeys::shortcutName)
            return;
        Platform::mainQueue().post([weakSelf] {
            const auto self = weakSelf.lock();
            if (self && ShortcutStore().shortcut() != self->m_hotKeyService->shortcut())
                self->shortcutDidChange();
        });
    });
    m_hotKeyService->onPressed = [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->showCommandPanel();
    };
    registerStoredShortcut();
}

void AppController::registerStoredShortcut()
{
    const ShortcutStore store;
    const ShortcutOption shortcut = store.shortcut();
    if (const auto problem = store.storedProblem())
        AppLogger::shared().log("stored shortcut unusable: " + *problem + "; using " +
                                shortcut.name);
    m_hotKeyService->registerShortcut(shortcut);
}

const std::optional<HotKeyRefusal>& AppController::hotKeyRefusal() const
{
    return m_hotKeyService->refusal();
}

bool AppController::isOwnWindowClass(const std::optional<std::string>& windowClass)
{
    // X11 classes are "Wordlark"; Wayland app_ids name the launcher entry,
    // "wordlark".
    return windowClass && std::ranges::equal(*windowClass, ownWindowClass, [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

void AppController::updateTargetApplication(const std::optional<TargetApplication>& application)
{
    // Wordlark shows its own windows in front; the target stays the window
    // the user worked in before.
    if (application && isOwnWindowClass(application->windowClass))
        return;
    m_targetApplication = application;
}

void AppController::shortcutDidChange()
{
    AppLogger::shared().log("shortcut changed: " + ShortcutStore().shortcut().name);
    registerStoredShortcut();
}

void AppController::showCommandPanel()
{
    AppLogger::shared().log("show command panel");
    if (!m_commandPanelController)
        m_commandPanelController = std::make_unique<CommandPanelController>(m_windows.commandPanel);
    // Without a window manager nothing reports activations: the target is
    // whatever holds the keyboard now.
    WorkspacePort& workspace = Platform::workspace();
    if (!workspace.reportsActivations())
        updateTargetApplication(workspace.frontmostApplication());
    m_commandPanelController->show(m_targetApplication);
}

void AppController::showSettings()
{
    AppLogger::shared().log("show settings");
    if (!m_settingsWindow && m_windows.settings)
        m_settingsWindow = m_windows.settings();
    if (!m_settingsWindow)
        return;
    m_settingsWindow->centreOnPointerScreen();
    m_settingsWindow->bringToFront();
}

void AppController::applicationWillTerminate()
{
    if (m_commandPanelController)
        m_commandPanelController->dismiss();
}

} // namespace wordlark
