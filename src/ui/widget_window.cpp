#include "widget_window.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace wordlark {

namespace {

// How long a window manager may take to hand over the keyboard before the
// window is checked once more; they take a few milliseconds.
constexpr int keyboardGraceMilliseconds = 60;

} // namespace

WidgetWindow::WidgetWindow(std::unique_ptr<QWidget> window) : m_window(std::move(window))
{
    m_window->installEventFilter(&m_keyboardWatch);
}

WidgetWindow::~WidgetWindow()
{
    // The widget's last events must not reach a watch that is half gone.
    m_window->removeEventFilter(&m_keyboardWatch);
}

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
    QTimer::singleShot(keyboardGraceMilliseconds, &m_keyboardWatch, [this] {
        if (m_window->isVisible() && m_onKeyboardChange)
            m_onKeyboardChange();
    });
}

void WidgetWindow::hide()
{
    m_window->hide();
}

std::uint64_t WidgetWindow::windowId()
{
    return static_cast<std::uint64_t>(m_window->winId());
}

void WidgetWindow::setOnKeyboardChange(std::function<void()> onChange)
{
    m_onKeyboardChange = std::move(onChange);
}

bool WidgetWindow::KeyboardWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_owner.m_window.get() && m_owner.m_onKeyboardChange &&
        (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
        m_owner.m_onKeyboardChange();
    return false;
}

} // namespace wordlark
