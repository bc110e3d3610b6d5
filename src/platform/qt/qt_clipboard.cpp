#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>

namespace wordlark {

namespace {

// Plain text that says when someone takes it: Qt asks the data for its
// content each time it serves another program (an X11 SelectionRequest, a
// Wayland data source's send), and never to list the formats.
class ReportingMimeData final : public QMimeData {
public:
    explicit ReportingMimeData(std::function<void()> onRead) : m_onRead(std::move(onRead)) {}

    // The text as Wordlark put it there, read without counting as a read.
    QString ownText() const
    {
        return QMimeData::retrieveData(QStringLiteral("text/plain"), QMetaType(QMetaType::QString))
            .toString();
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override
    {
        if (mimeType.startsWith(QLatin1String("text/")))
            m_onRead();
        return QMimeData::retrieveData(mimeType, type);
    }

private:
    std::function<void()> m_onRead;
};

QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QClipboard* clipboardFor(QClipboard::Mode mode)
{
    if (qGuiApp == nullptr)
        return nullptr;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
        return nullptr;
    return clipboard;
}

std::optional<std::string> readFrom(QClipboard::Mode mode)
{
    const QClipboard* clipboard = clipboardFor(mode);
    if (clipboard == nullptr)
        return std::nullopt;
    const QMimeData* data = clipboard->mimeData(mode);
    if (data == nullptr || !data->hasText())
        return std::nullopt;
    if (const auto* own = dynamic_cast<const ReportingMimeData*>(data))
        return own->ownText().toStdString();
    return data->text().toStdString();
}

} // namespace

QtClipboard::QtClipboard(ReaderLookup currentReader) : m_state(std::make_shared<State>())
{
    m_state->currentReader = std::move(currentReader);
}

// Replaces whatever the clipboard held, in every format.
void QtClipboard::setText(std::string_view text)
{
    QClipboard* clipboard = clipboardFor(QClipboard::Clipboard);
    if (clipboard == nullptr)
        return;
    auto* data = new ReportingMimeData([weakState = std::weak_ptr<State>(m_state)] {
        if (const auto state = weakState.lock())
            state->reads.notify(
                {.readerWindow = state->currentReader ? state->currentReader() : std::nullopt});
    });
    data->setText(toQString(text));
    // The clipboard takes the data, and deletes it once replaced.
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

void QtClipboard::setSelectionText(std::string_view text)
{
    if (QClipboard* clipboard = clipboardFor(QClipboard::Selection))
        clipboard->setText(toQString(text), QClipboard::Selection);
}

std::optional<std::string> QtClipboard::readText()
{
    return readFrom(QClipboard::Clipboard);
}

std::optional<std::string> QtClipboard::readSelectionText()
{
    return readFrom(QClipboard::Selection);
}

bool QtClipboard::needsKeyboard()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace wordlark
