/*
 * Keeps a grid of name labels and text fields in step with the rows it is given. setRows()
 * rebuilds the widgets when the list of names changes, then writes the values that differ and
 * moves the focus. What the user does goes out through m_actions, with the row's index for edits
 * and focus. m_names, m_labels and m_fields run parallel, one entry per row.
 */
#include "prompt_fields_view.h"

#include "field_text_field.h"

#include <QGridLayout>
#include <QLabel>

namespace wordlark {

namespace {

constexpr int rowHeight = 26;
constexpr int rowSpacing = 6;
constexpr int columnSpacing = 10;
// A name longer than this is elided, so the fields keep their room.
constexpr int widestName = 160;

} // namespace

PromptFieldsView::PromptFieldsView(Actions actions, QWidget* parent)
    : QWidget(parent), m_actions(std::move(actions)), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(columnSpacing);
    m_grid->setVerticalSpacing(rowSpacing);
    m_grid->setColumnStretch(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(0);
}

void PromptFieldsView::setRows(const std::vector<Row>& rows, long current)
{
    // The names in their order decide whether the widgets can stay: a renamed, moved, added or
    // removed row rebuilds them all, while a changed value does not.
    std::vector<std::string> names;
    for (const Row& row : rows)
        names.push_back(row.name);
    if (names != m_names) {
        // Later: a row's own key may have led here.
        for (QWidget* row : m_labels) {
            // Taken out of the grid and hidden at once, because deleteLater() leaves the widget
            // alive until the event loop runs, and it would otherwise show together with its
            // successor.
            m_grid->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        for (QWidget* row : m_fields) {
            m_grid->removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        m_labels.clear();
        m_fields.clear();
        m_names = names;
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const QString name = QString::fromStdString(rows[index].name);
            auto* label = new QLabel(this);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
            label->setPalette(palette);
            label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, widestName));
            label->setToolTip(name);
            auto* field = new FieldTextField(this);
            field->setObjectName(QStringLiteral("field-") + name);
            field->setFixedHeight(rowHeight);
            field->setAccessibleName(name);
            // The captured index stays right for the field's whole life, since a change in the
            // number or order of names replaces the field and its connection.
            QObject::connect(field, &QLineEdit::textEdited, this,
                             [this, index](const QString& text) {
                                 if (m_actions.edited)
                                     m_actions.edited(index, text);
                             });
            field->setOnFocus([this, index] {
                if (m_actions.focused)
                    m_actions.focused(index);
            });
            // These four actions are copied into the field when its row is built; an empty one
            // leaves its key consumed without effect.
            field->setOnSubmit(m_actions.submit);
            field->setOnNext(m_actions.next);
            field->setOnPrevious(m_actions.previous);
            field->setOnCancel(m_actions.cancel);
            m_grid->addWidget(label, static_cast<int>(index), 0, Qt::AlignVCenter);
            m_grid->addWidget(field, static_cast<int>(index), 1);
            // Shown now rather than on the layout's later turn: a window that
            // becomes active meanwhile gives the keys to its focus widget, the
            // field, only once it shows.
            label->show();
            field->show();
            m_labels.push_back(label);
            m_fields.push_back(field);
        }
        setFixedHeight(contentHeight());
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const QString text = QString::fromStdString(rows[index].value);
        // setText() would put the caret at the end, so a field that already shows the value, as
        // after the user's own edit, is left alone.
        if (m_fields[index]->text() != text)
            m_fields[index]->setText(text);
    }
    if (current >= 0 && static_cast<std::size_t>(current) < m_fields.size()) {
        FieldTextField* field = m_fields[static_cast<std::size_t>(current)];
        // The Tab reason makes QLineEdit select the whole text, so typing replaces it. The guard
        // keeps a repeated setRows() from disturbing a field that is in use.
        if (!field->hasFocus())
            field->setFocus(Qt::TabFocusReason);
    }
}

int PromptFieldsView::contentHeight() const
{
    const auto count = static_cast<int>(m_fields.size());
    // Three rows take 3 * 26 + 2 * 6 = 90 pixels: the spacing lies between rows, not after the
    // last.
    return count == 0 ? 0 : count * rowHeight + (count - 1) * rowSpacing;
}

FieldTextField* PromptFieldsView::field(std::size_t index) const
{
    return index < m_fields.size() ? m_fields[index] : nullptr;
}

} // namespace wordlark
