#pragma once

#include <QStringList>
#include <QWidget>

namespace wordlark {

// The list under the keyword field: one row per entry, its keyword and, dimmed
// after it, a line of detail, each cut to fit; the selected row highlighted
// and kept in view, at most visibleRows rows at a time.
class PromptListView : public QWidget {
public:
    static constexpr int visibleRows = 5;

    explicit PromptListView(QWidget* parent = nullptr);

    void setEntries(const QStringList& keywords, const QStringList& details, int selected);
    // The rows as drawn at the current width, keyword and detail joined.
    QStringList visibleRowTexts() const;
    int rowHeight() const;
    // The height the entries take (no more than visibleRows rows).
    int contentHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int firstShownRow() const;

    QStringList m_keywords;
    QStringList m_details;
    int m_selected = -1;
};

} // namespace wordlark
