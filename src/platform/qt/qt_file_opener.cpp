#include "qt_file_opener.h"

#include <QByteArray>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace wordlark {

void QtFileOpener::open(const std::string& path)
{
    // A file URL, never the bare path: the launcher cannot mistake it for an
    // option or for a web address.
    QDesktopServices::openUrl(
        QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
}

} // namespace wordlark
