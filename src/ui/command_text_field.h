#pragma once

#include <QLineEdit>
#include <functional>

namespace wordlark {

// The panel's single-line keyword field. Return (or keypad Enter) submits,
// Tab completes (Shift+Tab too, unless told otherwise), Up and Down move
// through a list and Escape cancels; each is consumed, also on an empty
// field.
// Every edit is reported through onTextEdited.
class CommandTextField : public QLineEdit {
public:
    using Action = std::function<void()>;

    explicit CommandTextField(QWidget* parent = nullptr);

    void setOnSubmit(Action action) { m_onSubmit = std::move(action); }
    void setOnComplete(Action action) { m_onComplete = std::move(action); }
    void setOnCompleteBackward(Action action) { m_onCompleteBackward = std::move(action); }
    void setOnCancel(Action action) { m_onCancel = std::move(action); }
    void setOnUp(Action action) { m_onUp = std::move(action); }
    void setOnDown(Action action) { m_onDown = std::move(action); }
    void setOnTextEdited(std::function<void(const QString&)> action);

    // Shows a text set from outside: replaced with the caret at the end, or,
    // when equal to what is shown, caret and selection left alone.
    void showText(const QString& text);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Runs the action for Return, Enter, Tab, Up, Down or Escape; false for
    // other keys.
    bool runKeyAction(int key);

    Action m_onSubmit;
    Action m_onComplete;
    Action m_onCompleteBackward;
    Action m_onCancel;
    Action m_onUp;
    Action m_onDown;
    bool m_didFocus = false;
};

} // namespace wordlark
