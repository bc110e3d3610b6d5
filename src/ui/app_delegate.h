#pragma once

#include <memory>

namespace wordlark {

class AppController;
class CommandPanelWindow;
class SettingsWindowController;

// The Qt side of the application: builds the Qt windows the application's
// rules (AppController) ask for and hands the Qt application's events to it.
class AppDelegate {
public:
    struct Options {
        // Windows draw their own title bars: nothing else draws one.
        bool ownTitleBars = false;
    };

    AppDelegate();
    explicit AppDelegate(Options options);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    void applicationDidFinishLaunching();
    void showCommandPanel();
    void showSettings();
    // Every way Wordlark ends (Quit, `wordlark --quit`, a termination
    // signal): the panel goes as it always does, input source restored, then
    // the event loop ends.
    void quit();

    AppController& controller() const { return *m_controller; }
    // None before the window is first shown.
    CommandPanelWindow* commandPanelWindow() const;
    SettingsWindowController* settingsWindowController() const;

private:
    std::shared_ptr<AppController> m_controller;
};

} // namespace wordlark
