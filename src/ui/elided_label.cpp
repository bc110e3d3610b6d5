/*
 * Paints a single line of text and elides it afresh at each paint, so a change of width needs no
 * stored result to be renewed. The tooltip holds the uncut text.
 */
#include "elided_label.h"

#include <QPainter>

namespace wordlark {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    // The width hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QString ElidedLabel::visibleText() const
{
    return fontMetrics().elidedText(m_text, m_mode, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Zero width lets a layout make the label narrower than its text; eliding absorbs the
    // difference.
    return {0, fontMetrics().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, visibleText());
}

} // namespace wordlark
