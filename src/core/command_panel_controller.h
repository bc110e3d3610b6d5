#pragma once

#include "app_window.h"
#include "command_panel_model.h"
#include "input_source_service.h"
#include "target_application.h"

#include <functional>
#include <memory>
#include <optional>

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
    // the panel, brings it to the front and switches to a Roman input source
    // when that is enabled. Also when the panel is on screen already.
    void show(const std::optional<TargetApplication>& target);
    // Every way the panel goes away (Return, "exit", Escape): the saved input
    // source comes back, then the panel hides.
    void dismiss();

private:
    CommandPanelModel m_model;
    InputSourceService m_inputSourceService;
    std::unique_ptr<AppWindow> m_window;
};

} // namespace wordlark
