/*
 * Carries the clipboard's contents between an X11 selection reader and Qt's clipboard. Reading is
 * asynchronous: the finished snapshot has its text targets folded into one UTF-8 format before the
 * caller's callback gets it. Offering hands the formats to Qt as MIME data, or clears the
 * clipboard when the snapshot is empty.
 */
#include "x11_clipboard_snapshot.h"

#include "x11_display.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <algorithm>
#include <array>
#include <string_view>

namespace wordlark::x11 {

namespace {

constexpr std::string_view plainText = "text/plain";

// STRING is Latin-1; Qt's text/plain is UTF-8.
std::string utf8FromLatin1(std::string_view latin1)
{
    std::string utf8;
    utf8.reserve(latin1.size());
    for (const char byte : latin1) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x80) {
            utf8 += byte;
        } else {
            // Codes from 0x80 to 0xFF take two bytes: the upper two bits go in the first, the
            // lower six in the second. "é", 0xE9, becomes 0xC3 0xA9.
            utf8 += static_cast<char>(0xc0 | (code >> 6));
            utf8 += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    return utf8;
}

} // namespace

X11ClipboardSnapshot::X11ClipboardSnapshot(X11Display& display)
    : m_display(display), m_reader(display)
{
}

Subscription X11ClipboardSnapshot::read(Done done)
{
    return m_reader.read(m_display.atom("CLIPBOARD"),
                         [done = std::move(done)](std::optional<ClipboardSnapshot> snapshot) {
                             // A read that yields no snapshot is passed on as none, distinct from
                             // an empty snapshot.
                             if (snapshot)
                                 snapshot = forQt(std::move(*snapshot));
                             done(std::move(snapshot));
                         });
}

ClipboardSnapshot X11ClipboardSnapshot::forQt(ClipboardSnapshot read)
{
    // The text in the best encoding offered, in the place of the first
    // text target.
    constexpr std::array<std::string_view, 4> textTargets = {"UTF8_STRING", plainText, "STRING",
                                                             "TEXT"};
    const auto find = [&read](std::string_view name) {
        return std::find_if(read.begin(), read.end(),
                            [name](const ClipboardFormat& format) { return format.name == name; });
    };
    // TEXT is not a source, because its encoding is left to the selection's owner. When it is the
    // only text target, no text is kept.
    std::optional<std::string> text;
    if (const auto utf8 = find("UTF8_STRING"); utf8 != read.end())
        text = utf8->data;
    else if (const auto plain = find(plainText); plain != read.end())
        text = plain->data;
    else if (const auto latin1 = find("STRING"); latin1 != read.end())
        text = utf8FromLatin1(latin1->data);

    ClipboardSnapshot offered;
    for (ClipboardFormat& format : read) {
        const bool isText =
            std::find(textTargets.begin(), textTargets.end(), format.name) != textTargets.end();
        // Names are compared exactly, so a target such as "text/plain;charset=utf-8" is not folded
        // and passes through as it is.
        if (format.name == "COMPOUND_TEXT" || (isText && !text))
            continue;
        if (isText) {
            offered.push_back({.name = std::string(plainText), .data = std::move(*text)});
            // Resetting makes the later text targets fall under the skip above. TEXT, text/html,
            // UTF8_STRING thus become text/plain, text/html, with the text taken from UTF8_STRING.
            text.reset();
            continue;
        }
        offered.push_back(std::move(format));
    }
    return offered;
}

void X11ClipboardSnapshot::offer(const ClipboardSnapshot& snapshot)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return;
    if (snapshot.empty()) {
        // It held nothing: nobody owns it again.
        clipboard->clear(QClipboard::Clipboard);
        return;
    }
    auto* data = new QMimeData;
    for (const ClipboardFormat& format : snapshot)
        data->setData(QString::fromStdString(format.name),
                      QByteArray(format.data.data(), static_cast<qsizetype>(format.data.size())));
    // The clipboard takes the data, and deletes it once replaced.
    clipboard->setMimeData(data, QClipboard::Clipboard);
}

bool X11ClipboardSnapshot::ownsClipboard()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // True only while this application is the owner; the data offered here stops counting once
    // another program takes the selection.
    return clipboard != nullptr && clipboard->ownsClipboard();
}

} // namespace wordlark::x11
