#pragma once

#include "deferred_update.h"
#include "subscription.h"

#include <QWidget>

namespace wordlark {

class CommandPanelModel;
class CommandTextField;
class MessageLabel;

// The panel's content: the "> " glyph and the keyword field on one row, the
// message line under them. Shows the model and forwards Return, Tab and
// Escape to it.
class CommandPanelView : public QWidget {
public:
    explicit CommandPanelView(CommandPanelModel& model, QWidget* parent = nullptr);
    ~CommandPanelView() override;

    CommandTextField& field() const { return *m_field; }
    MessageLabel& messageLabel() const { return *m_message; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A close of the window (the window manager's close button, Alt+F4,
    // _NET_CLOSE_WINDOW, quitting) is a cancel like Escape: the dismissal
    // runs, so the keyboard layout comes back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cancel();
    void redraw();

    CommandPanelModel& m_model;
    CommandTextField* m_field;
    MessageLabel* m_message;
    DeferredUpdate m_redraw;
    Subscription m_modelObserver;
};

} // namespace wordlark
