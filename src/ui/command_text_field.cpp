/*
 * Turns a borderless QLineEdit into a field whose control keys run stored callbacks instead of
 * editing. A key press reaches event() first, where Tab and Backtab are taken; other keys go on
 * through QLineEdit to keyPressEvent(), and both methods rely on runKeyAction() to pick the
 * callback. Edits made by the user are reported through one replaceable connection, while
 * showText() changes the text without such a report.
 */
#include "command_text_field.h"

#include <QKeyEvent>
#include <QTimer>

namespace wordlark {

namespace {
constexpr int fieldFontPixels = 22;
}

CommandTextField::CommandTextField(QWidget* parent) : QLineEdit(parent)
{
    // No border and no field background: the text sits on the panel itself.
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    setPalette(palette);
    QFont font = this->font();
    font.setPixelSize(fieldFontPixels);
    setFont(font);
}

void CommandTextField::setOnTextEdited(std::function<void(const QString&)> action)
{
    // Drops the earlier handler first, so a second call replaces it instead of having both run on
    // each edit. textEdited is emitted for the user's edits but not for setText(), so showText()
    // does not call the handler.
    disconnect(this, &QLineEdit::textEdited, nullptr, nullptr);
    connect(this, &QLineEdit::textEdited, this, std::move(action));
}

void CommandTextField::showText(const QString& text)
{
    if (this->text() == text)
        return;
    setText(text); // QLineEdit puts the caret at the end
}

bool CommandTextField::event(QEvent* event)
{
    // Tab must be taken before QWidget moves the focus with it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool backward =
            key->key() == Qt::Key_Backtab ||
            (key->key() == Qt::Key_Tab && key->modifiers().testFlag(Qt::ShiftModifier));
        // Without a backward action, Shift+Tab falls through to the next test and runs the same
        // action as Tab.
        if (backward && m_onCompleteBackward) {
            m_onCompleteBackward();
            return true;
        }
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            runKeyAction(Qt::Key_Tab))
            return true;
    }
    return QLineEdit::event(event);
}

void CommandTextField::keyPressEvent(QKeyEvent* event)
{
    if (runKeyAction(event->key())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CommandTextField::runKeyAction(int key)
{
    const Action* action = nullptr;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        action = &m_onSubmit;
        break;
    case Qt::Key_Tab:
        action = &m_onComplete;
        break;
    case Qt::Key_Escape:
        action = &m_onCancel;
        break;
    case Qt::Key_Up:
        action = &m_onUp;
        break;
    case Qt::Key_Down:
        action = &m_onDown;
        break;
    default:
        return false;
    }
    // An unset action still counts as handled: the key is consumed and does not reach QLineEdit or
    // a parent widget.
    if (*action)
        (*action)();
    return true;
}

void CommandTextField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    // Only the first show asks for the focus; a later hide and show leaves it where it is.
    if (m_didFocus)
        return;
    m_didFocus = true;
    // Focus once, on a later turn: the window is not ready to take it yet.
    QTimer::singleShot(0, this, [this] {
        if (window() != nullptr)
            setFocus(Qt::OtherFocusReason);
    });
}

} // namespace wordlark
