#include "command_panel_window.h"

#include "command_panel_view.h"

#include <QPainter>
#include <QVBoxLayout>

namespace wordlark {

namespace {

constexpr QSize panelSize(520, 120);
constexpr int frameWidth = 1;

// The panel's top level: a frameless window draws no edge of its own, so it
// draws a one-pixel line in the palette's mid colour to stand out from a
// window of the same colour behind it.
class FramedPanel final : public QWidget {
public:
    FramedPanel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Mid), frameWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -frameWidth, -frameWidth));
    }
};

} // namespace

CommandPanelWindow::CommandPanelWindow(CommandPanelModel& model)
    : WidgetWindow(std::make_unique<FramedPanel>()), m_view(new CommandPanelView(model, window()))
{
    window()->setWindowTitle(QStringLiteral("Wordlark"));
    window()->setFixedSize(panelSize);
    auto* layout = new QVBoxLayout(window());
    // The content stays inside the frame.
    layout->setContentsMargins(frameWidth, frameWidth, frameWidth, frameWidth);
    layout->addWidget(m_view);
    // The list and the preview grow the panel downwards while they show.
    m_view->setOnExtraHeight(
        [this](int extra) { window()->setFixedSize(panelSize + QSize(0, extra)); });
}

} // namespace wordlark
