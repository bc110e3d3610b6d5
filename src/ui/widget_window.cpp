#include "widget_window.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace wordlark {

WidgetWindow::WidgetWindow(std::unique_ptr<QWidget> window) : m_window(std::move(window)) {}

void WidgetWindow::centreOnPointerScreen()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    QRect frame = m_window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    m_window->move(frame.topLeft());
}

void WidgetWindow::bringToFront()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void WidgetWindow::hide()
{
    m_window->hide();
}

} // namespace wordlark
