#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace wordlark {

// A title bar drawn by Wordlark inside a window, for where neither the
// compositor nor Qt draws one (mutter with Qt's windows on shared memory):
// the window's title, a close button, and a press on the bar that lets the
// compositor move the window.
class WindowTitleBarView final : public QWidget {
public:
    explicit WindowTitleBarView(QWidget* window);

    QToolButton& closeButton() const { return *m_close; }
    QLabel& title() const { return *m_title; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QWidget* m_window;
    QLabel* m_title;
    QToolButton* m_close;
};

} // namespace wordlark
