#include "settings_window_controller.h"

#include "window_title_bar_view.h"

#include <QEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace wordlark {

namespace {

constexpr QSize smallestSize(560, 390);

// A top-level window that is never smaller than smallestSize and grows so
// that its whole content fits at the application's font. The user cannot
// resize it: its size is fixed at whatever fits.
class FittedWindow final : public QWidget {
public:
    explicit FittedWindow(Qt::WindowFlags frame) : QWidget(nullptr, Qt::Window | frame) {}

    void fitContent()
    {
        if (layout() == nullptr)
            return;
        const QSize content = layout()->totalMinimumSize();
        const int width = std::max(smallestSize.width(), content.width());
        int height = std::max(smallestSize.height(), content.height());
        // A wrapped message takes as many lines as it needs at this width.
        if (layout()->hasHeightForWidth())
            height = std::max(height, layout()->totalHeightForWidth(width));
        setFixedSize(width, height);
    }

protected:
    bool event(QEvent* event) override
    {
        const bool handled = QWidget::event(event);
        switch (event->type()) {
        case QEvent::LayoutRequest:
            // The layout has taken in the change by now (Qt hands it the
            // event before the widget).
            fitContent();
            break;
        case QEvent::FontChange:
        case QEvent::ApplicationFontChange:
            // The children's new size hints reach the layout later.
            if (layout() != nullptr)
                layout()->invalidate();
            break;
        default:
            break;
        }
        return handled;
    }
};

} // namespace

SettingsWindowController::SettingsWindowController(SettingsView::FolderChooser chooseFolder,
                                                   HotKeyService* hotKey, TitleBar titleBar)
    : WidgetWindow(std::make_unique<FittedWindow>(
          titleBar == TitleBar::own
              ? Qt::FramelessWindowHint
              : Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)),
      m_view(new SettingsView(std::move(chooseFolder), window(), hotKey))
{
    window()->setWindowTitle(QStringLiteral("Wordlark Settings"));
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window's size is its own business (fitContent), not the layout's.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    if (titleBar == TitleBar::own)
        layout->addWidget(new WindowTitleBarView(window()));
    layout->addWidget(m_view);
    static_cast<FittedWindow*>(window())->fitContent();
}

} // namespace wordlark
