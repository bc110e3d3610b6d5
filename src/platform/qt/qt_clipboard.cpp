#include "qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace wordlark {

void QtClipboard::setText(std::string_view text)
{
    // Replaces whatever the clipboard held, in every format, by this text.
    if (qGuiApp == nullptr)
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                           QClipboard::Clipboard);
}

} // namespace wordlark
