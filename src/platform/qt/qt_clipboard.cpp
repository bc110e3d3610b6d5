#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace wordlark {

namespace {

// Replaces whatever the clipboard or selection held, in every format.
void replace(std::string_view text, QClipboard::Mode mode)
{
    if (qGuiApp == nullptr)
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || (mode == QClipboard::Selection && !clipboard->supportsSelection()))
        return;
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), mode);
}

} // namespace

void QtClipboard::setText(std::string_view text)
{
    replace(text, QClipboard::Clipboard);
}

void QtClipboard::setSelectionText(std::string_view text)
{
    replace(text, QClipboard::Selection);
}

} // namespace wordlark
