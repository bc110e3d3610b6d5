/*
 * Wraps a text by hand so that whatever exceeds the permitted lines can be elided on the last one.
 * visibleLines() does the layout anew at each paint, and paintEvent() centres the resulting block
 * vertically.
 */
#include "message_label.h"

#include <QPainter>
#include <QTextLayout>

namespace wordlark {

MessageLabel::MessageLabel(int maximumLines, QWidget* parent)
    : QWidget(parent), m_maximumLines(maximumLines)
{
}

void MessageLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

QStringList MessageLabel::visibleLines() const
{
    QStringList lines;
    const QFontMetrics metrics(font());
    const int width = contentsRect().width();
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (int p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // With a maximum of 3, this holds once two lines are stored: the third takes the rest
            // of this paragraph and all later ones, joined by spaces, and is cut only if that is
            // too wide. The maximum must be at least 1; with 0 the test would not hold and the
            // lines would be unlimited.
            if (lines.size() == m_maximumLines - 1) {
                // The last line takes everything left, elided.
                QString rest = paragraphs[p].mid(line.textStart());
                for (int q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
                layout.endLayout();
                return lines;
            }
            lines << paragraphs[p].mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

void MessageLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics(font());
    const QStringList lines = visibleLines();
    const QRect area = contentsRect();
    // Two lines of 20 pixels in an area 60 high start (60 - 40) / 2 = 10 below its top.
    int y =
        area.top() + (area.height() - static_cast<int>(lines.size()) * metrics.lineSpacing()) / 2;
    for (const QString& line : lines) {
        // Drawing at a point places the baseline there, so the ascent is added to the line's top.
        painter.drawText(QPoint(area.left(), y + metrics.ascent()), line);
        y += metrics.lineSpacing();
    }
}

} // namespace wordlark
