#include "command_panel_window.h"

#include "command_panel_view.h"

#include <QVBoxLayout>

namespace wordlark {

namespace {
constexpr QSize panelSize(520, 120);
}

CommandPanelWindow::CommandPanelWindow(CommandPanelModel& model)
    : WidgetWindow(std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                                          Qt::WindowStaysOnTopHint)),
      m_view(new CommandPanelView(model, window()))
{
    window()->setWindowTitle(QStringLiteral("Wordlark"));
    window()->setFixedSize(panelSize);
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

} // namespace wordlark
