#pragma once

#include "deferred_update.h"
#include "subscription.h"

#include <QWidget>
#include <functional>

namespace wordlark {

class CommandPanelModel;
class CommandTextField;
class MessageLabel;
class PreviewLabel;
class PromptFieldsView;
class PromptListView;

// The panel's content: the "> " glyph and the keyword field on one row, the
// message line under them, then the search results and the preview when
// there are any, or the fields of a prompt being filled in. Shows the model
// and forwards Return, Tab, Shift+Tab, Up, Down and Escape to it.
class CommandPanelView : public QWidget {
public:
    explicit CommandPanelView(CommandPanelModel& model, QWidget* parent = nullptr);
    ~CommandPanelView() override;

    CommandTextField& field() const { return *m_field; }
    MessageLabel& messageLabel() const { return *m_message; }
    PromptListView& listView() const { return *m_list; }
    PreviewLabel& previewLabel() const { return *m_preview; }
    PromptFieldsView& fieldsView() const { return *m_fields; }

    // Told the height the list, the preview or the fields add below the
    // message, so that the window grows by it.
    void setOnExtraHeight(std::function<void(int)> action) { m_onExtraHeight = std::move(action); }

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
    PromptListView* m_list;
    PreviewLabel* m_preview;
    PromptFieldsView* m_fields;
    std::function<void(int)> m_onExtraHeight;
    int m_extraHeight = 0;
    DeferredUpdate m_redraw;
    Subscription m_modelObserver;
};

} // namespace wordlark
