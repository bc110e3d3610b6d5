#pragma once

#include <QWidget>

namespace wordlark {

// A wrapped text of at most a few lines; what does not fit ends the last line
// with an ellipsis. Left-aligned and vertically centred.
class MessageLabel : public QWidget {
public:
    explicit MessageLabel(int maximumLines, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    // The lines as drawn at the current width.
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_maximumLines;
    QString m_text;
};

} // namespace wordlark
