/*
 * Draws the command panel from its model and turns keys into calls on that model. Typed text and
 * command keys go from the keyword field, or from the prompt's field rows, to the model; redraw()
 * then copies the model's state back into the widgets. Command keys redraw at once, while other
 * changes arrive through the model's observer and m_redraw. redraw() also decides which of the two
 * inputs has the keyboard and reports how much height the optional parts need.
 */
#include "command_panel_view.h"

#include "command_panel_model.h"
#include "command_text_field.h"
#include "message_label.h"
#include "preview_label.h"
#include "prompt_fields_view.h"
#include "prompt_list_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace wordlark {

namespace {

constexpr int inset = 18;
constexpr int rowSpacing = 10;
constexpr int glyphWidth = 24;
constexpr int glyphFontPixels = 17;
constexpr int fieldHeight = 30;
constexpr int messageMinimumHeight = 42;
constexpr int messageMaximumLines = 3;

// The dimmed text colour used for secondary information.
QPalette secondaryPalette(const QWidget& widget)
{
    // The colour comes from the widget's own palette, so it fits the theme in use when this is
    // called.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    return palette;
}

} // namespace

// The callbacks keep using the model after construction, so it must outlive the view. The child
// widgets are parented to the view, which deletes them.
CommandPanelView::CommandPanelView(CommandPanelModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_field(new CommandTextField(this)),
      m_message(new MessageLabel(messageMaximumLines, this)), m_list(new PromptListView(this)),
      m_preview(new PreviewLabel(this)),
      m_fields(new PromptFieldsView(
          {
              .edited =
                  [this](std::size_t index, const QString& text) {
                      m_model.editField(index, text.toStdString());
                  },
              .focused = [this](std::size_t index) { m_model.selectField(index); },
              .submit =
                  [this] {
                      m_model.run();
                      redraw();
                  },
              .next =
                  [this] {
                      // The same model call serves the keyword field's completion. The view does
                      // not say which input it came from, so the model has to tell from its own
                      // state.
                      m_model.complete();
                      redraw();
                  },
              .previous =
                  [this] {
                      m_model.completeBackward();
                      redraw();
                  },
              .cancel = [this] { cancel(); },
          },
          this)),
      m_redraw(this, [this] { redraw(); })
{
    auto* glyph = new QLabel(QStringLiteral("> "), this);
    QFont glyphFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    glyphFont.setPixelSize(glyphFontPixels);
    glyphFont.setWeight(QFont::DemiBold);
    glyph->setFont(glyphFont);
    glyph->setPalette(secondaryPalette(*glyph));
    glyph->setFixedWidth(glyphWidth);
    glyph->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_field->setFixedHeight(fieldHeight);
    m_field->setPlaceholderText(QString::fromUtf8(CommandPanelModel::placeholder.data(),
                                                  CommandPanelModel::placeholder.size()));
    // No redraw here, unlike the command keys: the field already shows what was typed, and
    // whatever the model announces is drawn through the observer.
    m_field->setOnTextEdited([this](const QString& text) { m_model.edit(text.toStdString()); });
    // Show the outcome of a command before the next key is handled.
    m_field->setOnSubmit([this] {
        m_model.run();
        redraw();
    });
    m_field->setOnComplete([this] {
        m_model.complete();
        redraw();
    });
    m_field->setOnCompleteBackward([this] {
        m_model.completeBackward();
        redraw();
    });
    m_field->setOnCancel([this] { cancel(); });
    m_field->setOnUp([this] {
        m_model.up();
        redraw();
    });
    m_field->setOnDown([this] {
        m_model.down();
        redraw();
    });

    m_message->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    m_message->setPalette(secondaryPalette(*m_message));
    m_message->setMinimumHeight(messageMinimumHeight);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_list->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont));
    // These three take no room in the layout while hidden; redraw() shows each one when the model
    // has content for it.
    m_list->hide();
    m_preview->hide();
    m_fields->hide();

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(rowSpacing);
    column->addLayout(row);
    column->addWidget(m_message);
    column->addWidget(m_list);
    column->addWidget(m_preview);
    column->addWidget(m_fields);

    // Catches changes made outside the key callbacks. The handler uses the view, so the
    // subscription must not outlive it.
    m_modelObserver = m_model.objectWillChange().add([this] { m_redraw.schedule(); });
    // window() is looked up now, so the view must already sit inside its final window. Moved to
    // another one later, it would miss that window's close.
    window()->installEventFilter(this);
    // The observer hears only later changes, so the present state is drawn here.
    redraw();
}

CommandPanelView::~CommandPanelView() = default;

void CommandPanelView::keyPressEvent(QKeyEvent* event)
{
    // Escape that reaches the panel rather than the field.
    if (event->key() == Qt::Key_Escape) {
        cancel();
        // Accepting the event keeps Escape from going on to the parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CommandPanelView::eventFilter(QObject* watched, QEvent* event)
{
    // The close goes on: the window is hidden either way, and quitting
    // (which closes every window) must not be held up.
    if (watched == window() && event->type() == QEvent::Close)
        cancel();
    return false;
}

// Shared by Escape in the keyword field, in the field rows and on the panel, and by closing the
// window. A close can follow an Escape, so the action must bear being run again on a panel already
// dismissed.
void CommandPanelView::cancel()
{
    if (const auto& onCancelled = m_model.onCancelled())
        onCancelled();
}

// Rebuilds everything from the model, so callers need not say what changed.
void CommandPanelView::redraw()
{
    m_field->showText(QString::fromStdString(m_model.keyword()));
    m_message->setText(QString::fromStdString(m_model.message()));

    // The two lists are parallel: a keyword and its detail share an index, which selectedIndex()
    // refers to as well.
    QStringList keywords;
    QStringList details;
    for (const auto& item : m_model.listItems()) {
        keywords << QString::fromStdString(item.keyword);
        details << QString::fromStdString(item.detail);
    }
    m_list->setEntries(keywords, details, static_cast<int>(m_model.selectedIndex()));
    m_list->setVisible(!keywords.isEmpty());
    m_preview->setText(QString::fromStdString(m_model.preview()));
    m_preview->setVisible(!m_model.preview().empty());

    // While fields are filled in, they have the keys; the keyword stays
    // shown, greyed.
    std::vector<PromptFieldsView::Row> rows;
    for (const auto& field : m_model.fields())
        rows.push_back({field.name, field.value});
    const bool fillingIn = !rows.empty();
    m_fields->setVisible(fillingIn);
    if (fillingIn) {
        // A disabled widget cannot hold the keyboard focus, so keys meant for a value cannot alter
        // the keyword.
        m_field->setEnabled(false);
        m_fields->setRows(rows, m_model.currentField());
    } else {
        // No rows, and -1 for no current row.
        m_fields->setRows({}, -1);
        // Focus is handed back only on the way out of filling in. Done on each redraw, it would
        // keep pulling the focus to this field.
        if (!m_field->isEnabled()) {
            m_field->setEnabled(true);
            m_field->setFocus(Qt::OtherFocusReason);
        }
    }

    // Height needed beyond the keyword row and message. Each visible part adds its own height and
    // the one gap above it: a list of 60 and a preview of 40 give 60 + 10 + 40 + 10 = 120. The
    // conditions must match the setVisible() calls above, or the window would reserve room for
    // hidden parts or cut off shown ones.
    int extra = 0;
    if (!keywords.isEmpty())
        extra += m_list->contentHeight() + rowSpacing;
    if (!m_model.preview().empty())
        extra += m_preview->height() + rowSpacing;
    if (fillingIn)
        extra += m_fields->contentHeight() + rowSpacing;
    if (extra != m_extraHeight) {
        // Stored before the callback runs, so a redraw set off by the resize finds the height
        // unchanged and does not report it again.
        m_extraHeight = extra;
        if (m_onExtraHeight)
            m_onExtraHeight(extra);
    }
}

} // namespace wordlark
