#pragma once

#include "app_window.h"
#include "command_panel_model.h"
#include "input_source_service.h"
#include "target_application.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// Owns the command panel: its model, the input source service and the one
// window, which is hidden and shown again, never rebuilt. Showing and the one
// dismissal live here, so the input source is switched and restored in a
// single place.
class CommandPanelController {
public:
    // Builds the panel's window around the model; may yield none.
    using WindowFactory = std::function<std::unique_ptr<AppWindow>(CommandPanelModel& model)>;

    // Pastes through the service given, or one of its own.
    explicit CommandPanelController(const WindowFactory& makeWindow,
                                    std::shared_ptr<PasteService> pasteService = nullptr);
    CommandPanelController(const CommandPanelController&) = delete;
    CommandPanelController& operator=(const CommandPanelController&) = delete;

    AppWindow* window() const { return m_window.get(); }
    CommandPanelModel& model() { return m_model; }

    // Starts afresh (keyword, message, completion) for the target, centres
    // the panel and brings it to the front, also when it is on screen
    // already. Once it holds the keyboard, the keyboard is switched to a
    // Roman input source when that is enabled.
    void show(const std::optional<TargetApplication>& target);
    // Shows the panel as Return leaves it for a prompt with fields: the
    // prompt's keyword and its fields, the first one taking the keys.
    void showFields(const TargetApplication& target, PromptRunService::Prompt prompt);
    // Shows the panel with the keyword and the message, for what needs the
    // keyboard (the clipboard on Wayland): the action, if any, runs once the
    // panel holds it, with true, or with false when the panel goes first.
    using KeyboardAction = std::function<void(bool holdsKeyboard)>;
    void showFor(const std::optional<TargetApplication>& target, const std::string& keyword,
                 const std::string& message, KeyboardAction action);
    // Every way the panel goes away (Return, "exit", Escape, a close by the
    // window manager): the saved input source comes back, then it hides.
    void dismiss();
    // Escape or a close: dismissed, and the keyboard back to the target.
    void cancel();

    // Told when the window says nothing of the keyboard a moment after the
    // show: the window manager kept it elsewhere.
    static constexpr std::string_view withoutKeyboardMessage =
        "Wordlark does not have the keyboard. Click here to type.";

private:
    // Centred, in front, asking for the keyboard.
    void present();
    // A keyboard action still waiting is told it will not run.
    void dropKeyboardAction();
    // The user's input source is switched only while the panel holds the
    // keyboard: keys that go elsewhere keep the user's layout.
    void keyboardMayHaveChanged();

    CommandPanelModel m_model;
    InputSourceService m_inputSourceService;
    std::unique_ptr<AppWindow> m_window;
    bool m_shown = false;
    bool m_switched = false;
    KeyboardAction m_keyboardAction;
};

} // namespace wordlark
