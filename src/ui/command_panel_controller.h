#pragma once

#include <QWidget>
#include <memory>

namespace wordlark {

class CommandPanelModel;
class CommandPanelView;
class InputSourceService;

// Owns the command panel: its model, the input source service and the one
// floating window, which is hidden and shown again, never rebuilt.
class CommandPanelController {
public:
    CommandPanelController();
    ~CommandPanelController();
    CommandPanelController(const CommandPanelController&) = delete;
    CommandPanelController& operator=(const CommandPanelController&) = delete;

    QWidget* window() const { return m_window.get(); }
    CommandPanelModel& model() const { return *m_model; }
    CommandPanelView& view() const { return *m_view; }
    InputSourceService& inputSourceService() const { return *m_inputSourceService; }

private:
    std::unique_ptr<CommandPanelModel> m_model;
    std::shared_ptr<InputSourceService> m_inputSourceService;
    std::unique_ptr<QWidget> m_window;
    CommandPanelView* m_view;
};

} // namespace wordlark
