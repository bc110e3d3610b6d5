/*
 * Catches a field's control keys in event(), before QLineEdit handles them, and runs the matching
 * callback; other events go on to the base class. Gaining the focus is reported once the base
 * class has dealt with it.
 */
#include "field_text_field.h"

#include <QKeyEvent>

namespace wordlark {

FieldTextField::FieldTextField(QWidget* parent) : QLineEdit(parent) {}

bool FieldTextField::event(QEvent* event)
{
    // Taken before QWidget moves the focus with Tab, or a dialog's default
    // button hears Return.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Action* action = nullptr;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            action = &m_onSubmit;
            break;
        case Qt::Key_Tab:
            // Shift+Tab can arrive as Tab with the Shift modifier or as Backtab; both lead to the
            // previous field.
            action = key->modifiers().testFlag(Qt::ShiftModifier) ? &m_onPrevious : &m_onNext;
            break;
        case Qt::Key_Backtab:
            action = &m_onPrevious;
            break;
        case Qt::Key_Escape:
            action = &m_onCancel;
            break;
        default:
            break;
        }
        if (action != nullptr) {
            // The key is consumed even when its action is unset, so Tab does not fall back to Qt's
            // own focus change.
            if (*action)
                (*action)();
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void FieldTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_onFocus)
        m_onFocus();
}

} // namespace wordlark
