#include "settings_window_controller.h"

#include <QVBoxLayout>

namespace wordlark {

namespace {
constexpr QSize windowSize(560, 390);
}

SettingsWindowController::SettingsWindowController(SettingsView::FolderChooser chooseFolder)
    : m_window(std::make_unique<QWidget>(nullptr, Qt::Window | Qt::CustomizeWindowHint |
                                                      Qt::WindowTitleHint |
                                                      Qt::WindowCloseButtonHint)),
      m_view(new SettingsView(std::move(chooseFolder), m_window.get()))
{
    m_window->setWindowTitle(QStringLiteral("Wordlark Settings"));
    m_window->setFixedSize(windowSize);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

SettingsWindowController::~SettingsWindowController() = default;

} // namespace wordlark
