#pragma once

#include <QLineEdit>
#include <functional>

namespace wordlark {

// One field of a prompt being filled in. Return (or keypad Enter) submits,
// Tab and Shift+Tab move to the next and the previous field and Escape
// cancels; each is consumed. Taking the keyboard is reported, so that the
// model follows a click into a field.
class FieldTextField : public QLineEdit {
public:
    using Action = std::function<void()>;

    explicit FieldTextField(QWidget* parent = nullptr);

    void setOnSubmit(Action action) { m_onSubmit = std::move(action); }
    void setOnNext(Action action) { m_onNext = std::move(action); }
    void setOnPrevious(Action action) { m_onPrevious = std::move(action); }
    void setOnCancel(Action action) { m_onCancel = std::move(action); }
    void setOnFocus(Action action) { m_onFocus = std::move(action); }

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    Action m_onSubmit;
    Action m_onNext;
    Action m_onPrevious;
    Action m_onCancel;
    Action m_onFocus;
};

} // namespace wordlark
