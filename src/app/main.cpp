#include "app_delegate.h"
#include "app_logger.h"
#include "command_line.h"
#include "desktop_platform.h"
#include "single_instance_service.h"
#include "tray_menu.h"

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#ifndef WORDLARK_VERSION
#define WORDLARK_VERSION "Development"
#endif

namespace {

using wordlark::CommandLine;
using Command = wordlark::SingleInstanceService::Command;

// Answers what needs no display; none when the program has to go on.
std::optional<int> answerWithoutDisplay(const CommandLine& commandLine)
{
    switch (commandLine.action) {
    case CommandLine::Action::version:
        std::printf("Wordlark %s\n", WORDLARK_VERSION);
        return 0;
    case CommandLine::Action::help:
        std::fputs(CommandLine::helpText().c_str(), stdout);
        return 0;
    case CommandLine::Action::invalid:
        std::fprintf(stderr, "wordlark: unknown option '%s' (see wordlark --help)\n",
                     commandLine.invalidOption.c_str());
        return 2;
    case CommandLine::Action::run:
    case CommandLine::Action::command:
        break;
    }
    return std::nullopt;
}

void perform(wordlark::AppDelegate& delegate, Command command)
{
    switch (command) {
    case Command::open:
        delegate.showCommandPanel();
        break;
    case Command::settings:
        delegate.showSettings();
        break;
    case Command::quit:
        QApplication::quit();
        break;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto exitCode = answerWithoutDisplay(commandLine))
        return *exitCode;

    QApplication application(argc, argv);
    // The class of every Wordlark window (WM_CLASS) comes from these names.
    QApplication::setOrganizationName(QStringLiteral("Wordlark"));
    QApplication::setApplicationName(QStringLiteral("Wordlark"));

    // One Wordlark per session: a later start hands its wish to the first.
    wordlark::SingleInstanceService instance;
    const Command wish =
        commandLine.action == CommandLine::Action::command ? commandLine.command : Command::open;
    if (instance.sendToRunningInstance(wish) || wish == Command::quit)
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

    if (!instance.listen([&delegate](Command command) { perform(*delegate, command); })) {
        // Another Wordlark started at the same moment and won.
        if (instance.sendToRunningInstance(wish))
            return 0;
    }
    if (commandLine.action == CommandLine::Action::command)
        perform(*delegate, commandLine.command);
    return QApplication::exec();
}
