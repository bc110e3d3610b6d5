#pragma once

#include <QStringList>
#include <QWidget>

namespace wordlark {

// The first lines of the selected prompt, dimmed, each cut to fit with an
// ellipsis; as tall as its lines.
class PreviewLabel : public QWidget {
public:
    explicit PreviewLabel(QWidget* parent = nullptr);

    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    void setText(const QString& text);
    // The lines as drawn at the current width.
    QStringList visibleLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
};

} // namespace wordlark
