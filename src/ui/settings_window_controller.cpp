#include "settings_window_controller.h"

#include <QVBoxLayout>

namespace wordlark {

namespace {
constexpr QSize windowSize(560, 390);
}

SettingsWindowController::SettingsWindowController(SettingsView::FolderChooser chooseFolder)
    : WidgetWindow(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                          Qt::WindowTitleHint |
                                                          Qt::WindowCloseButtonHint)),
      m_view(new SettingsView(std::move(chooseFolder), window()))
{
    window()->setWindowTitle(QStringLiteral("Wordlark Settings"));
    window()->setFixedSize(windowSize);
    auto* layout = new QVBoxLayout(window());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

} // namespace wordlark
