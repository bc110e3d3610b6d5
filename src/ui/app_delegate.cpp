/*
 * Joins the toolkit-independent controller to the Qt windows. The constructor gives AppController
 * two factories, one for each window, and the other methods forward requests to it or cast its
 * windows back to their Qt types.
 */
#include "app_delegate.h"

#include "app_controller.h"
#include "command_panel_window.h"
#include "settings_window_controller.h"

#include <QGuiApplication>

namespace wordlark {

AppDelegate::AppDelegate() : AppDelegate(Options{}) {}

// The settings factory reads m_controller, which is set only once create() has returned, so it
// must not run inside create(). It copies options, since the parameter is gone by the time the
// factory runs.
AppDelegate::AppDelegate(Options options)
    : m_controller(AppController::create({
          .commandPanel = [](CommandPanelModel& model) -> std::unique_ptr<AppWindow> {
              return std::make_unique<CommandPanelWindow>(model);
          },
          .settings = [this, options]() -> std::unique_ptr<AppWindow> {
              return std::make_unique<SettingsWindowController>(
                  SettingsView::FolderChooser{}, &m_controller->hotKeyService(),
                  options.ownTitleBars ? SettingsWindowController::TitleBar::own
                                       : SettingsWindowController::TitleBar::desktops);
          },
      }))
{
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    // An accessory: no taskbar entry (the panel is a tool window) and no quit
    // when the last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_controller->applicationDidFinishLaunching();
}

void AppDelegate::showCommandPanel()
{
    m_controller->showCommandPanel();
}

void AppDelegate::showSettings()
{
    m_controller->showSettings();
}

void AppDelegate::quit()
{
    // The controller cleans up before the event loop is told to end.
    m_controller->applicationWillTerminate();
    QCoreApplication::quit();
}

CommandPanelWindow* AppDelegate::commandPanelWindow() const
{
    CommandPanelController* panel = m_controller->commandPanelController();
    // The cast relies on the factory in the constructor making a CommandPanelWindow; change both
    // together.
    return panel == nullptr ? nullptr : static_cast<CommandPanelWindow*>(panel->window());
}

SettingsWindowController* AppDelegate::settingsWindowController() const
{
    return static_cast<SettingsWindowController*>(m_controller->settingsWindow());
}

} // namespace wordlark
