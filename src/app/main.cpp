#include "app_delegate.h"
#include "desktop_platform.h"
#include "single_instance_service.h"
#include "tray_menu.h"
#include "app_logger.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // The class name of every Wordlark window (WM_CLASS) and the settings
    // location both come from these names.
    QApplication::setOrganizationName(QStringLiteral("Wordlark"));
    QApplication::setApplicationName(QStringLiteral("Wordlark"));

    wordlark::SingleInstanceService instance;
    if (instance.sendToRunningInstance(wordlark::SingleInstanceService::Command::open))
        return 0;

    const auto platform = wordlark::DesktopPlatform::install();
    if (!platform) {
        std::fputs("wordlark: needs an X11 display (DISPLAY)\n", stderr);
        return 1;
    }

    const auto delegate = wordlark::AppDelegate::create();
    wordlark::TrayMenu tray({
        .openPanel = [&delegate] { delegate->showCommandPanel(); },
        .showSettings = [&delegate] { delegate->showSettings(); },
        .quit = [] { QApplication::quit(); },
    });
    delegate->applicationDidFinishLaunching();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        wordlark::AppLogger::shared().log("tray unavailable");

    instance.listen([&delegate](wordlark::SingleInstanceService::Command command) {
        using Command = wordlark::SingleInstanceService::Command;
        switch (command) {
        case Command::open:
            delegate->showCommandPanel();
            break;
        case Command::settings:
            delegate->showSettings();
            break;
        case Command::quit:
            QApplication::quit();
            break;
        }
    });
    return QApplication::exec();
}
