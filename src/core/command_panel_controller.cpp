#include "command_panel_controller.h"

namespace wordlark {

CommandPanelController::CommandPanelController(const WindowFactory& makeWindow)
    : m_window(makeWindow ? makeWindow(m_model) : nullptr)
{
    // The model lives inside the controller, so it never calls a dismissal
    // that is gone.
    m_model.setOnFinished([this] { dismiss(); });
    m_model.setOnCancelled([this] { dismiss(); });
}

void CommandPanelController::show(const std::optional<TargetApplication>& target)
{
    if (!m_window)
        return;
    m_model.reset();
    m_model.setTargetApplication(target);
    m_window->centreOnPointerScreen();
    m_window->bringToFront();
    m_inputSourceService.switchToRomanInputSourceIfNeeded();
}

void CommandPanelController::dismiss()
{
    m_inputSourceService.restoreInputSourceIfNeeded();
    if (m_window)
        m_window->hide();
}

} // namespace wordlark
