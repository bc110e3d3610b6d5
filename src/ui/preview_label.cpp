/*
 * Draws the given lines one under the other and fixes its own height to their number, so that an
 * empty text takes no room. Tabs and overlong lines are dealt with at paint time, on copies of the
 * stored lines.
 */
#include "preview_label.h"

#include <QPainter>

namespace wordlark {

PreviewLabel::PreviewLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void PreviewLabel::setText(const QString& text)
{
    // Splitting an empty string would give one empty line, and with it the height of a row.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    if (lines == m_lines)
        return;
    m_lines = lines;
    setFixedHeight(fontMetrics().lineSpacing() * static_cast<int>(m_lines.size()));
    update();
}

QStringList PreviewLabel::visibleLines() const
{
    QStringList lines;
    for (const QString& line : m_lines) {
        // Tabs would draw as nothing; they are shown as the space they make.
        QString shown = line;
        // Replaced in the copy, so text() still returns the tabs.
        shown.replace(QLatin1Char('\t'), QStringLiteral("    "));
        lines << fontMetrics().elidedText(shown, Qt::ElideRight, contentsRect().width());
    }
    return lines;
}

void PreviewLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    int y = contentsRect().top();
    for (const QString& line : visibleLines()) {
        // The y given to drawText() is the baseline, one ascent below the line's top.
        painter.drawText(QPoint(contentsRect().left(), y + fontMetrics().ascent()), line);
        y += fontMetrics().lineSpacing();
    }
}

} // namespace wordlark
