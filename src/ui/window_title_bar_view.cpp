#include "window_title_bar_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace wordlark {

WindowTitleBarView::WindowTitleBarView(QWidget* window)
    : QWidget(window), m_window(window), m_title(new QLabel(window->windowTitle(), this)),
      m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("titleBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    // The label passes presses on to the bar, which starts the move.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setToolTip(QStringLiteral("Close"));
    // Reached with the mouse only, as a desktop's own title bar is.
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QToolButton::clicked, m_window, &QWidget::close);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    // The title centred on the window: as wide a space on the left as the
    // button takes on the right.
    layout->addSpacing(m_close->sizeHint().width());
    layout->addWidget(m_title, 1);
    layout->addWidget(m_close);

    m_window->installEventFilter(this);
}

bool WindowTitleBarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowTitleChange)
        m_title->setText(m_window->windowTitle());
    return QWidget::eventFilter(watched, event);
}

void WindowTitleBarView::mousePressEvent(QMouseEvent* event)
{
    // The compositor moves the window while the button is held.
    if (event->button() == Qt::LeftButton && m_window->windowHandle() != nullptr &&
        m_window->windowHandle()->startSystemMove()) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

} // namespace wordlark
