/*
 * Paints keywords with their details directly, without a child widget per row. setEntries() stores
 * the lists and fixes the height; firstShownRow() derives the scroll position from the selection,
 * so no scroll state is kept. visibleRowTexts() repeats the measurements of paintEvent() to return
 * the drawn text as strings, so the two have to change together.
 */
#include "prompt_list_view.h"

#include <QPainter>
#include <algorithm>

namespace wordlark {

namespace {

constexpr int rowPadding = 4;
constexpr int textInset = 6;
const QString separator = QStringLiteral("  ");

} // namespace

PromptListView::PromptListView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PromptListView::setEntries(const QStringList& keywords, const QStringList& details,
                                int selected)
{
    if (keywords == m_keywords && details == m_details && selected == m_selected)
        return;
    m_keywords = keywords;
    m_details = details;
    m_selected = selected;
    // The height follows the number of entries, so an empty list collapses to 0.
    setFixedHeight(contentHeight());
    update();
}

int PromptListView::rowHeight() const
{
    return fontMetrics().height() + 2 * rowPadding;
}

int PromptListView::contentHeight() const
{
    // Two entries take the height of two rows; eight take that of five, and the rest is reached by
    // moving the selection.
    return rowHeight() * std::min<int>(static_cast<int>(m_keywords.size()), visibleRows);
}

int PromptListView::firstShownRow() const
{
    // The selection stays in view: the window of rows scrolls with it.
    const int count = static_cast<int>(m_keywords.size());
    // Also covers no selection, -1, which shows the list from its top.
    if (m_selected < visibleRows || count <= visibleRows)
        return 0;
    // With 12 entries and row 7 selected this gives min(7 - 5 + 1, 12 - 5) = 3, so rows 3 to 7
    // show and the selection is at the bottom. The second bound takes effect for a selected index
    // past the end, where it keeps the last five rows in view.
    return std::min(m_selected - visibleRows + 1, count - visibleRows);
}

QStringList PromptListView::visibleRowTexts() const
{
    QStringList rows;
    const int first = firstShownRow();
    const int width = contentsRect().width() - 2 * textInset;
    for (int row = first; row < std::min<int>(first + visibleRows, m_keywords.size()); ++row) {
        const QString keyword = fontMetrics().elidedText(m_keywords[row], Qt::ElideRight, width);
        const int rest = width - fontMetrics().horizontalAdvance(keyword + separator);
        // The details may be fewer than the keywords; a row without one, or without room for one,
        // shows its keyword alone.
        const QString detail = rest > 0 && row < m_details.size()
                                   ? fontMetrics().elidedText(m_details[row], Qt::ElideRight, rest)
                                   : QString();
        rows << (detail.isEmpty() ? keyword : keyword + separator + detail);
    }
    return rows;
}

void PromptListView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int first = firstShownRow();
    const int width = contentsRect().width() - 2 * textInset;
    const QColor dimmed = palette().color(QPalette::PlaceholderText);
    for (int row = first; row < std::min<int>(first + visibleRows, m_keywords.size()); ++row) {
        // Placed by its distance from the first shown row, not by its index in the list.
        const QRect area(contentsRect().left(), contentsRect().top() + (row - first) * rowHeight(),
                         contentsRect().width(), rowHeight());
        const bool selected = row == m_selected;
        if (selected)
            painter.fillRect(area, palette().color(QPalette::Highlight));
        const QColor text =
            palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText);
        const QString keyword = fontMetrics().elidedText(m_keywords[row], Qt::ElideRight, width);
        const QRect textArea = area.adjusted(textInset, 0, -textInset, 0);
        painter.setPen(text);
        painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, keyword);
        // If the keyword and separator take 80 of 200 pixels, the detail starts 80 in and is cut
        // to 120. Once they take the full width, no detail is drawn.
        const int used = fontMetrics().horizontalAdvance(keyword + separator);
        if (row < m_details.size() && used < width) {
            // On the highlight, the detail takes the highlighted text colour instead of the dimmed
            // one.
            painter.setPen(selected ? text : dimmed);
            painter.drawText(
                textArea.adjusted(used, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                fontMetrics().elidedText(m_details[row], Qt::ElideRight, width - used));
        }
    }
}

} // namespace wordlark
