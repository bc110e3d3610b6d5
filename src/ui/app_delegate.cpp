#include "app_delegate.h"

#include "app_logger.h"
#include "command_panel_controller.h"
#include "command_panel_model.h"
#include "hot_key_service.h"
#include "input_source_service.h"
#include "platform.h"
#include "settings_window_controller.h"
#include "shortcut_store.h"
#include "workspace_port.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace wordlark {

namespace {

// Wordlark's own windows carry this class; their activations are ignored.
const std::string ownBundleIdentifier = "Wordlark";

// Centres the window on the screen that holds the mouse pointer.
void centreOnPointerScreen(QWidget& window)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void bringToFront(QWidget& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

std::shared_ptr<AppDelegate> AppDelegate::create()
{
    return std::shared_ptr<AppDelegate>(new AppDelegate());
}

AppDelegate::AppDelegate() : m_hotKeyService(HotKeyService::create()) {}

AppDelegate::~AppDelegate()
{
    if (m_activationObserver)
        Platform::workspace().activations().remove(*m_activationObserver);
    if (m_shortcutObserver)
        ShortcutStore::shortcutDidChange().remove(*m_shortcutObserver);
}

void AppDelegate::applicationDidFinishLaunching()
{
    // An accessory: no taskbar entry (the panel is a tool window) and no quit
    // when the last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    AppLogger::shared().log("app launched");
    updateTargetApplication(Platform::workspace().frontmostApplication());

    const std::weak_ptr<AppDelegate> weakSelf = weak_from_this();
    m_activationObserver =
        Platform::workspace().activations().add([weakSelf](const TargetApplication& application) {
            if (const auto self = weakSelf.lock())
                self->applicationDidActivate(application);
        });
    m_shortcutObserver = ShortcutStore::shortcutDidChange().add([weakSelf] {
        if (const auto self = weakSelf.lock())
            self->shortcutDidChange();
    });
    m_hotKeyService->onPressed = [weakSelf] {
        if (const auto self = weakSelf.lock())
            self->showCommandPanel();
    };
    m_hotKeyService->registerShortcut(ShortcutStore().shortcut());
}

void AppDelegate::applicationDidActivate(const TargetApplication& application)
{
    updateTargetApplication(application);
}

void AppDelegate::updateTargetApplication(const std::optional<TargetApplication>& application)
{
    const std::optional<std::string> identifier =
        application ? application->bundleIdentifier : std::nullopt;
    if (identifier == ownBundleIdentifier)
        return;
    m_targetApplication = application;
}

void AppDelegate::shortcutDidChange()
{
    const ShortcutOption shortcut = ShortcutStore().shortcut();
    AppLogger::shared().log("shortcut changed: " + shortcut.name);
    m_hotKeyService->registerShortcut(shortcut);
}

void AppDelegate::showCommandPanel()
{
    AppLogger::shared().log("show command panel");
    if (!m_commandPanelController)
        m_commandPanelController = std::make_unique<CommandPanelController>();
    // Without a window manager nothing reports activations: the target is
    // whatever holds the keyboard focus now.
    if (!Platform::workspace().reportsActivations())
        updateTargetApplication(Platform::workspace().frontmostApplication());
    const std::optional<TargetApplication> target = m_targetApplication;
    QWidget* window = m_commandPanelController->window();
    if (window == nullptr)
        return;

    CommandPanelModel& model = m_commandPanelController->model();
    model.reset();
    model.setTargetApplication(target);
    centreOnPointerScreen(*window);
    bringToFront(*window);
    m_commandPanelController->inputSourceService().switchToRomanInputSourceIfNeeded();
}

void AppDelegate::showSettings()
{
    AppLogger::shared().log("show settings");
    if (!m_settingsWindowController)
        m_settingsWindowController = std::make_unique<SettingsWindowController>();
    QWidget* window = m_settingsWindowController->window();
    if (window == nullptr)
        return;
    centreOnPointerScreen(*window);
    bringToFront(*window);
}

} // namespace wordlark
