#include "command_panel_controller.h"

#include "command_panel_model.h"
#include "command_panel_view.h"
#include "input_source_service.h"

#include <QVBoxLayout>

namespace wordlark {

namespace {
constexpr QSize panelSize(520, 120);
}

CommandPanelController::CommandPanelController()
    : m_model(std::make_unique<CommandPanelModel>()),
      m_inputSourceService(std::make_shared<InputSourceService>()),
      m_window(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                      Qt::WindowStaysOnTopHint))
{
    // The dismiss action holds the service and the window, not the
    // controller: put the keyboard layout back, then take the panel away.
    const auto dismiss = [service = m_inputSourceService, window = m_window.get()] {
        service->restoreInputSourceIfNeeded();
        window->hide();
    };
    m_model->setOnFinished(dismiss);
    m_model->setOnCancelled(dismiss);

    m_window->setWindowTitle(QStringLiteral("Wordlark"));
    m_window->setFixedSize(panelSize);
    m_view = new CommandPanelView(*m_model, m_window.get());
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

CommandPanelController::~CommandPanelController() = default;

} // namespace wordlark
