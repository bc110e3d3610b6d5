#include "program_command.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

namespace wordlark::wayland {

std::string programCommand()
{
    const QString running = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("wordlark"));
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == running)
        return "wordlark";
    return running.isEmpty() ? std::string("wordlark") : running.toStdString();
}

} // namespace wordlark::wayland
