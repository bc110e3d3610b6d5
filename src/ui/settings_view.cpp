/*
 * Builds the settings form and keeps it in step with m_settings, where the values live. A click on
 * a control writes to m_settings or the recorder, and refresh() reads the state back into the
 * widgets. Changes of settings run it at once, while the recorder and the shortcut outcomes run it
 * a turn later through m_deferredRefresh. The start at login row stands apart: showStartAtLogin()
 * fills it on construction, on each show and after a click.
 */
#include "settings_view.h"

#include "about_panel.h"
#include "app_logger.h"
#include "elided_label.h"
#include "shortcut_recorder_model.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace wordlark {

namespace {

constexpr int inset = 20;
constexpr int sectionSpacing = 18;
constexpr int sectionInnerSpacing = 8;
constexpr int titlePixels = 17;
constexpr int headlinePixels = 13;

const QColor orange(0xff, 0x95, 0x00);
const QColor green(0x34, 0xc7, 0x59);

// The chooser used when the constructor is given none. It blocks until the dialog closes; a
// cancelled dialog yields an empty string, which becomes nullopt so that the caller can tell it
// from a path.
std::optional<QString> chooseFolderWithDialog(QWidget* parent)
{
    const QString folder = QFileDialog::getExistingDirectory(parent);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

// Changes one role in the widget's own palette and leaves its other colours as they are.
void setTextColour(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    widget.setPalette(palette);
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(headlinePixels);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// A row: the widgets, then a flexible space, then the trailing widgets.
QHBoxLayout* row(std::initializer_list<QWidget*> leading, std::initializer_list<QWidget*> trailing)
{
    // Made without a parent: the layout that later takes it through addLayout() becomes its owner.
    auto* layout = new QHBoxLayout;
    for (QWidget* widget : leading)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    for (QWidget* widget : trailing)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return layout;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QLatin1String(name));
    // Keeps Return in a dialog from pressing the button merely because it is the auto-default one.
    result->setAutoDefault(false);
    return result;
}

} // namespace

// The order of the body matters: widgets first, then the layout, the tab order, the connections
// and the observers, and last the first refresh(), which needs the widgets it fills to exist. An
// empty chooseFolder falls back to the dialog above.
SettingsView::SettingsView(FolderChooser chooseFolder, QWidget* parent, HotKeyService* hotKey)
    : QWidget(parent),
      m_chooseFolder(chooseFolder ? std::move(chooseFolder) : chooseFolderWithDialog),
      m_settings(hotKey), m_shortcutRecorder(ShortcutRecorderModel::create()),
      m_accessibilityTrusted(m_settings.accessibilityTrusted(false)),
      m_folderLabel(new ElidedLabel(Qt::ElideMiddle, this)), m_shortcutLabel(new QLabel(this)),
      m_recordButton(button({}, "recordButton", this)),
      m_desktopShortcutButton(button({}, "desktopShortcutButton", this)),
      m_shortcutMessage(new QLabel(this)), m_accessibilityLabel(new QLabel(this)),
      m_accessibilityAdvice(new QLabel(this)),
      m_romanInputToggle(new QCheckBox(QStringLiteral("Open command panel in Roman input"), this)),
      m_romanInputNote(new QLabel(this)),
      m_fillInToggle(new QCheckBox(QStringLiteral("Fill in {{fields}} before pasting"), this)),
      m_restoreClipboardToggle(
          new QCheckBox(QStringLiteral("Give the clipboard back after pasting"), this)),
      m_restoreClipboardNote(new QLabel(this)),
      m_loggingToggle(new QCheckBox(QStringLiteral("Enable logging"), this)),
      m_deferredRefresh(this, [this] { refresh(); })
{
    m_folderLabel->setObjectName(QStringLiteral("promptFolderLabel"));
    m_shortcutLabel->setObjectName(QStringLiteral("shortcutLabel"));
    // A shortcut that does not work says so in a sentence; where the
    // compositor makes global keys, the sentence holds the line to copy.
    m_shortcutLabel->setWordWrap(true);
    m_shortcutLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_shortcutMessage->setObjectName(QStringLiteral("shortcutMessage"));
    m_shortcutMessage->setWordWrap(true);
    // Stays hidden until toggleDesktopShortcut() gets a failure to show.
    m_shortcutMessage->setVisible(false);
    setTextColour(*m_shortcutMessage, orange);
    m_accessibilityLabel->setObjectName(QStringLiteral("accessibilityLabel"));
    m_accessibilityAdvice->setObjectName(QStringLiteral("accessibilityAdvice"));
    m_accessibilityAdvice->setWordWrap(true);
    m_accessibilityAdvice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_romanInputToggle->setObjectName(QStringLiteral("romanInputToggle"));
    m_romanInputNote->setObjectName(QStringLiteral("romanInputNote"));
    m_romanInputNote->setWordWrap(true);
    m_fillInToggle->setObjectName(QStringLiteral("fillInToggle"));
    m_restoreClipboardToggle->setObjectName(QStringLiteral("restoreClipboardToggle"));
    m_restoreClipboardNote->setObjectName(QStringLiteral("restoreClipboardNote"));
    m_restoreClipboardNote->setWordWrap(true);
    m_loggingToggle->setObjectName(QStringLiteral("loggingToggle"));

    auto* title = new QLabel(QStringLiteral("Settings"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(titlePixels);
    title->setFont(titleFont);
    auto* about = button(QStringLiteral("About Wordlark"), "aboutButton", this);
    auto* choose = button(QStringLiteral("Choose"), "chooseButton", this);
    auto* check = button(QStringLiteral("Check"), "checkButton", this);
    auto* openLog = button(QStringLiteral("Open Log"), "openLogButton", this);
    auto* clearLog = button(QStringLiteral("Clear Log"), "clearLogButton", this);
    // Made after the buttons it follows in the tab order: made before them,
    // setTabOrder leaves it first in the window's chain, where the focus starts.
    m_startAtLoginToggle = new QCheckBox(QStringLiteral("Start at login"), this);
    m_startAtLoginMessage = new QLabel(this);
    m_startAtLoginToggle->setObjectName(QStringLiteral("startAtLoginToggle"));
    m_startAtLoginMessage->setObjectName(QStringLiteral("startAtLoginMessage"));
    m_startAtLoginMessage->setWordWrap(true);
    setTextColour(*m_startAtLoginMessage, orange);

    // Stacks the heading, then the widgets, then the rows, although the rows come first in the
    // parameters. In the Log section the checkbox therefore sits above the Open Log and Clear Log
    // buttons. The layout is returned so that a caller can append below the rows.
    const auto section = [this](const QString& name, std::initializer_list<QLayout*> rows,
                                std::initializer_list<QWidget*> widgets) {
        auto* layout = new QVBoxLayout;
        layout->setSpacing(sectionInnerSpacing);
        layout->addWidget(heading(name, this));
        for (QWidget* widget : widgets)
            layout->addWidget(widget);
        for (QLayout* inner : rows)
            layout->addLayout(inner);
        return layout;
    };

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(inset, inset, inset, inset);
    form->setSpacing(sectionSpacing);
    form->addLayout(row({title}, {about}));
    form->addLayout(section(QStringLiteral("Prompt Folder"), {row({m_folderLabel}, {choose})}, {}));
    // The message is added afterwards because it belongs under the row; passed to section() as a
    // widget, it would land above it. The accessibility advice below is added in the same way.
    QVBoxLayout* shortcut =
        section(QStringLiteral("Shortcut"),
                {row({m_shortcutLabel}, {m_desktopShortcutButton, m_recordButton})}, {});
    shortcut->addWidget(m_shortcutMessage);
    form->addLayout(shortcut);
    QVBoxLayout* accessibility =
        section(QStringLiteral("Accessibility"), {row({m_accessibilityLabel}, {check})}, {});
    accessibility->addWidget(m_accessibilityAdvice);
    form->addLayout(accessibility);
    form->addLayout(section(QStringLiteral("Input"), {}, {m_romanInputToggle, m_romanInputNote}));
    form->addLayout(section(QStringLiteral("Prompts"), {},
                            {m_fillInToggle, m_restoreClipboardToggle, m_restoreClipboardNote}));
    form->addLayout(
        section(QStringLiteral("Log"), {row({openLog, clearLog}, {})}, {m_loggingToggle}));
    form->addLayout(
        section(QStringLiteral("Startup"), {}, {m_startAtLoginToggle, m_startAtLoginMessage}));
    // Takes the spare height, so the sections stay together at the top when the window is taller
    // than they need.
    form->addStretch(1);

    // Tab walks the controls top to bottom, as they are shown.
    QWidget* previous = nullptr;
    // setTabOrder() links one pair at a time, so this list has to follow the order on screen. A
    // control added to the form needs its place here too, or it falls outside this chain.
    for (QWidget* control : std::initializer_list<QWidget*>{
             about, choose, m_desktopShortcutButton, m_recordButton, check, m_romanInputToggle,
             m_fillInToggle, m_restoreClipboardToggle, m_loggingToggle, openLog, clearLog,
             m_startAtLoginToggle}) {
        if (previous != nullptr)
            setTabOrder(previous, control);
        previous = control;
    }
    // Keys may come before the desktop reports the window active (Wayland's
    // keyboard focus arrives first): they go to the focus child, so the tab
    // order starts at the top from the first key.
    about->setFocus();

    connect(about, &QPushButton::clicked, this, [this] { showAbout(); });
    connect(choose, &QPushButton::clicked, this, [this] { choosePromptFolder(); });
    connect(m_recordButton, &QPushButton::clicked, this, [this] { toggleRecording(); });
    connect(m_desktopShortcutButton, &QPushButton::clicked, this,
            [this] { toggleDesktopShortcut(); });
    connect(check, &QPushButton::clicked, this, [this] { checkAccessibility(); });
    // clicked, unlike toggled, comes only from the user: showing a stored
    // value never writes it back.
    connect(m_romanInputToggle, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setSwitchesToRomanInput(on); });
    connect(m_fillInToggle, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setFillsInFields(on); });
    connect(m_restoreClipboardToggle, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setRestoresClipboard(on); });
    connect(m_loggingToggle, &QCheckBox::clicked, this,
            [this](bool on) { m_settings.setLoggingEnabled(on); });
    // Goes through the view's own setStartsAtLogin() because the change can fail, and the outcome
    // has to be shown next to the checkbox.
    connect(m_startAtLoginToggle, &QCheckBox::clicked, this,
            [this](bool on) { setStartsAtLogin(on); });
    connect(openLog, &QPushButton::clicked, this, [] { AppLogger::shared().openLog(); });
    connect(clearLog, &QPushButton::clicked, this, [] { AppLogger::shared().clearLog(); });

    // Which setting changed is ignored, since refresh() rereads them all.
    m_settingsObserver = m_settings.changes().add([this](std::string_view) { refresh(); });
    // shortcutOutcomes() may return null; then there are no outcomes to follow and
    // m_shortcutObserver stays unset.
    if (ObserverList<>* outcomes = m_settings.shortcutOutcomes())
        m_shortcutObserver = outcomes->add([this] {
            // A failure to change the desktop's shortcut is old news now.
            m_shortcutMessage->setVisible(false);
            m_deferredRefresh.schedule();
        });
    // The notice comes before the recorder has stored its change, so refreshing at once would show
    // the old state. Several notices in one turn lead to a single refresh.
    m_recorderObserver =
        m_shortcutRecorder->objectWillChange().add([this] { m_deferredRefresh.schedule(); });
    // Fills the widgets for the first time. refresh() leaves out the start at login row, hence the
    // separate call after it.
    refresh();
    showStartAtLogin();
}

SettingsView::~SettingsView()
{
    // Ends a recording that is still running, so that it does not outlast the view.
    m_shortcutRecorder->stop();
}

void SettingsView::showEvent(QShowEvent* event)
{
    // The entry and the desktop's shortcut may have been made or removed by
    // hand while the window was away.
    showStartAtLogin();
    m_settings.recheckDesktopShortcut();
    QWidget::showEvent(event);
}

void SettingsView::hideEvent(QHideEvent* event)
{
    // A recording ends with the window.
    m_shortcutRecorder->stop();
    QWidget::hideEvent(event);
}

void SettingsView::choosePromptFolder()
{
    // An empty result means the choice was cancelled, and the stored path stays. The label is not
    // touched here; refresh() sets it from m_settings.
    const std::optional<QString> folder = m_chooseFolder(this);
    if (!folder)
        return;
    m_settings.setPromptFolderPath(folder->toStdString());
}

void SettingsView::showAbout()
{
    AboutPanel::show(this);
}

void SettingsView::toggleRecording()
{
    // One button serves both ways: refresh() labels it Cancel while recording and Record
    // otherwise. The new caption comes through the recorder's observer, not from here.
    if (m_shortcutRecorder->isRecording())
        m_shortcutRecorder->stop();
    else
        m_shortcutRecorder->start();
}

// Asks for the opposite of the present binding. The callback receives a reason on failure and
// nullopt otherwise; it shows or hides the message accordingly, then refreshes, because the
// button's caption depends on whether the shortcut is bound.
void SettingsView::toggleDesktopShortcut()
{
    // The answer comes later; the window goes on meanwhile.
    m_settings.setDesktopShortcutBound(
        !m_settings.desktopShortcutBound(),
        [view = QPointer<SettingsView>(this)](const std::optional<std::string>& failure) {
            // The QPointer becomes null when the view is destroyed, so an answer that arrives
            // after that is dropped instead of reaching a deleted widget.
            if (!view)
                return;
            view->m_shortcutMessage->setText(
                QString::fromStdString(failure.value_or(std::string())));
            view->m_shortcutMessage->setVisible(failure.has_value());
            view->refresh();
        });
}

void SettingsView::checkAccessibility()
{
    // The result is kept in a member that refresh() reads without asking again. After
    // construction, the state on show therefore changes only through this button.
    m_accessibilityTrusted = m_settings.accessibilityTrusted(true);
    refresh();
}

// The click has already flipped the checkbox, so it is set again from the stored state whatever
// the result. If enabling fails and the state stays off, the tick disappears and the reason shows
// below.
void SettingsView::setStartsAtLogin(bool enabled)
{
    const AutostartStore::Result result = m_settings.setStartsAtLogin(enabled);
    showStartAtLogin(QString::fromStdString(result.reason));
}

void SettingsView::showStartAtLogin(const QString& failure)
{
    // setChecked() emits toggled but not clicked, so this does not lead back into
    // setStartsAtLogin().
    m_startAtLoginToggle->setChecked(m_settings.startsAtLogin());
    m_startAtLoginMessage->setText(failure);
    // A hidden label takes no space in the layout, so the row closes up when there is no failure.
    m_startAtLoginMessage->setVisible(!failure.isEmpty());
}

// Rewrites the widgets from m_settings, the recorder and m_accessibilityTrusted. It stores nothing
// in the settings, so it can be repeated freely and does not set off another change.
void SettingsView::refresh()
{
    m_folderLabel->setText(QString::fromStdString(m_settings.promptFolderPath()));

    const bool recording = m_shortcutRecorder->isRecording();
    const auto problem = m_settings.shortcutProblem();
    // Recording comes first, then a problem with the shortcut, then its name. While a recording
    // runs, a known problem is therefore not spelled out.
    if (recording)
        m_shortcutLabel->setText(m_shortcutRecorder->lastKeyUnsupported()
                                     ? QStringLiteral("Key not supported: press another")
                                     : QStringLiteral("Press shortcut..."));
    else
        m_shortcutLabel->setText(
            QString::fromStdString(problem.value_or(m_shortcutRecorder->shortcutName())));
    // Orange marks a state that wants the user's attention, a running recording or a problem; a
    // working shortcut gets the dimmed placeholder colour.
    setTextColour(*m_shortcutLabel,
                  recording || problem ? orange : palette().color(QPalette::PlaceholderText));
    m_recordButton->setText(recording ? QStringLiteral("Cancel") : QStringLiteral("Record"));
    const auto desktop = m_settings.desktopShortcutName();
    // The caption names what a click will do, the reverse of the present state: a bound shortcut
    // reads "Remove from " and the desktop's name. Without a name the old caption stays, but the
    // button is hidden just below.
    if (desktop)
        m_desktopShortcutButton->setText(QString::fromStdString(
            (m_settings.desktopShortcutBound() ? "Remove from " : "Add to ") + *desktop));
    // Hidden during a recording too, which leaves Cancel as the only button in the row.
    m_desktopShortcutButton->setVisible(desktop && !recording);

    m_accessibilityLabel->setText(m_accessibilityTrusted ? QStringLiteral("Allowed")
                                                         : QStringLiteral("Not allowed"));
    setTextColour(*m_accessibilityLabel, m_accessibilityTrusted ? green : orange);
    // Advice is asked for only while access is not allowed. An empty one hides its label, so no
    // blank line remains in the section.
    const std::string advice =
        m_accessibilityTrusted ? std::string() : m_settings.accessibilityAdvice();
    m_accessibilityAdvice->setText(QString::fromStdString(advice));
    m_accessibilityAdvice->setVisible(!advice.empty());

    m_romanInputToggle->setChecked(m_settings.switchesToRomanInput());
    // An empty reason means the option is available. Otherwise the reason appears under the
    // checkbox, which, unlike the clipboard one below, stays enabled.
    const std::string unavailable = m_settings.romanInputUnavailableReason();
    m_romanInputNote->setText(QString::fromStdString(unavailable));
    m_romanInputNote->setVisible(!unavailable.empty());
    m_fillInToggle->setChecked(m_settings.fillsInFields());
    // Where the desktop cannot give the clipboard back, the switch stays off
    // and says why.
    const std::string noRestore = m_settings.restoreClipboardUnavailableReason();
    m_restoreClipboardToggle->setChecked(m_settings.restoresClipboard());
    // Enabled only when there is no reason against it, so a click cannot store a choice the
    // desktop is unable to carry out.
    m_restoreClipboardToggle->setEnabled(noRestore.empty());
    m_restoreClipboardNote->setText(QString::fromStdString(noRestore));
    m_restoreClipboardNote->setVisible(!noRestore.empty());
    m_loggingToggle->setChecked(m_settings.loggingEnabled());
}

} // namespace wordlark
