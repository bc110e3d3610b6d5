#pragma once

#include "app_window.h"
#include "command_panel_model.h"
#include "input_source_service.h"
#include "target_application.h"

#include <functional>
#include <memory>
#include <optional>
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

    explicit CommandPanelController(const WindowFactory& makeWindow);
    CommandPanelController(const CommandPanelController&) = delete;
    CommandPanelController& operator=(const CommandPanelController&) = delete;

    AppWindow* window() const { return m_window.get(); }
    CommandPanelModel& model() { return m_model; }

    // Starts afresh (keyword, message, completion) for the target, centres
    // the panel and brings it to the front, also when it is on screen
    // already. Once it holds the keyboard, the keyboard is switched to a
    // Roman input source when that is enabled.
    void show(const std::optional<TargetApplication>& target);
    // Every way the panel goes away (Return, "exit", Escape, a close by the
    // window manager): the saved input source comes back, then it hides.
    void dismiss();

    // Told when the window says nothing of the keyboard a moment after the
    // show: the window manager kept it elsewhere.
    static constexpr std::string_view withoutKeyboardMessage =
        "Wordlark does not have the keyboard. Click here to type.";

private:
    // Escape or a close: dismissed, and the keyboard back to the target.
    void cancel();
    // The user's input source is switched only while the panel holds the
    // keyboard: keys that go elsewhere keep the user's layout.
    void keyboardMayHaveChanged();

    CommandPanelModel m_model;
    InputSourceService m_inputSourceService;
    std::unique_ptr<AppWindow> m_window;
    bool m_shown = false;
    bool m_switched = false;
};

} // namespace wordlark
