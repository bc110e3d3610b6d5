#include "app_controller.h"
#include "app_delegate.h"
#include "app_logger.h"
#include "application_entry.h"
#include "command_line.h"
#include "desktop_platform.h"
#include "gnome_shortcut_binding.h"
#include "hot_key_service.h"
#include "instance_client.h"
#include "paste_service.h"
#include "single_instance_service.h"
#include "termination_signals.h"
#include "tray_menu.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using wordlark::CommandLine;
using Command = wordlark::SingleInstanceService::Command;
using Request = wordlark::SingleInstanceService::Request;

// The instance that won a race for the lock listens a moment later.
bool sendWhileStarting(const wordlark::SingleInstanceService& instance, const Request& request)
{
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (instance.sendToRunningInstance(request))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// A command line's paste is answered once its keys are sent or it is
// dropped, which its own bound decides: the command must wait longer.
static_assert(wordlark::InstanceClient::answerTimeout > wordlark::PasteService::activationBound);

void perform(wordlark::AppDelegate& delegate, wordlark::DesktopPlatform& platform,
             const Request& request, const wordlark::SingleInstanceService::Reply& reply)
{
    platform.useActivationToken(request.activationToken);
    switch (request.command) {
    case Command::open:
        delegate.showCommandPanel();
        break;
    case Command::settings:
        delegate.showSettings();
        break;
    case Command::quit:
        delegate.quit();
        break;
    case Command::paste:
        delegate.controller().pasteFromCommandLine(request.keyword, reply);
        break;
    case Command::newPrompt:
        delegate.controller().savePromptFromClipboard(request.keyword, reply);
        break;
    }
}

QtMessageHandler previousMessageHandler = nullptr;

// Warnings of Qt's that say nothing to a user of Wordlark's.
bool isNoise(const QString& message)
{
    // Qt asks for the runtime folder by itself (a sandbox check while
    // starting, again when opening files) and warns when XDG_RUNTIME_DIR is
    // unset. Wordlark does without that folder, so the warning would only
    // read like an error. Setting the variable instead would hand a made-up
    // folder to every program started from here.
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return true;
    // The tray icon looks for an X11 tray window through a signal only Qt's
    // xcb platform has; on Wayland it uses the desktop's tray service
    // instead, and works.
    return message.contains(QLatin1String("systemTrayWindowChanged")) &&
           QGuiApplication::platformName() != QLatin1String("xcb");
}

void dropNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && isNoise(message))
        return;
    previousMessageHandler(type, context, message);
}

// Everything but the command-line options works without the socket: say so
// once, and go on.
void warnWithoutCommandSocket(const std::string& reason)
{
    const QString path = wordlark::SingleInstanceService::defaultSocketPath();
    std::fprintf(stderr,
                 "wordlark: %s; running without the command socket, so the command-line "
                 "options cannot reach this Wordlark\n",
                 reason.c_str());
    wordlark::AppLogger::shared().log("command socket unavailable: " + path.toStdString());
}

} // namespace

// The resident program's main(), which bin/wordlark runs once it has
// answered what needs no display and found no Wordlark to take the command.
int wordlarkApplicationMain(int argc, char** argv)
{
    const CommandLine commandLine =
        CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.action == CommandLine::Action::bindGnomeShortcut)
        return wordlark::bindGnomeShortcut(argc, argv);
    if (commandLine.action == CommandLine::Action::unbindGnomeShortcut)
        return wordlark::unbindGnomeShortcut(argc, argv);

    // One Wordlark per session: a later start hands its wish to the first,
    // which needs no display of its own.
    wordlark::SingleInstanceService instance;
    // A desktop that started this program to show a window gave it a token
    // for taking the keyboard; the window is the running instance's.
    const Request wish{
        .command = commandLine.action == CommandLine::Action::command ? commandLine.command
                                                                      : Command::open,
        .activationToken = qgetenv("XDG_ACTIVATION_TOKEN"),
        .keyword = commandLine.keyword,
    };
    // bin/wordlark asks a running Wordlark these itself, and starts none
    // for them.
    if (wordlark::InstanceRequest::isAnswered(wish.command)) {
        std::fputs("wordlark: no running Wordlark; start it first\n", stderr);
        return 1;
    }
    if (instance.sendToRunningInstance(wish))
        return 0;
    if (wish.command == Command::quit) {
        std::fputs("wordlark: no running Wordlark to quit\n", stderr);
        return 1;
    }

    // Without a display QApplication aborts; say why instead.
    auto preparation = wordlark::DesktopPlatform::prepare();
    if (!preparation)
        return 1;
    previousMessageHandler = qInstallMessageHandler(dropNoise);
    QApplication application(argc, argv);
    // The class of every Wordlark window (WM_CLASS) comes from these names;
    // on Wayland the windows' app_id is the launcher entry's name.
    QApplication::setOrganizationName(QStringLiteral("Wordlark"));
    QApplication::setApplicationName(QStringLiteral("Wordlark"));
    QGuiApplication::setDesktopFileName(QStringLiteral("wordlark"));

    switch (instance.takeLock()) {
    case wordlark::SingleInstanceService::ListenResult::listening:
        break;
    case wordlark::SingleInstanceService::ListenResult::otherInstance:
        // Another Wordlark started at the same moment and won.
        if (sendWhileStarting(instance, wish))
            return 0;
        std::fputs("wordlark: another Wordlark runs but does not answer\n", stderr);
        return 1;
    case wordlark::SingleInstanceService::ListenResult::failed:
        // Without the lock nothing tells whether a Wordlark runs: every
        // later start would become one more.
        std::fprintf(stderr, "wordlark: cannot start: %s\n", instance.failure().c_str());
        return 1;
    }

    // The platform outlives the delegate, which leaves it on the way out.
    const auto platform = wordlark::DesktopPlatform::install(std::move(*preparation));
    if (!platform)
        return 1;

    wordlark::AppDelegate delegate({.ownTitleBars = platform->windowsDrawOwnTitleBars()});
    wordlark::TrayMenu tray({
        .openPanel = [&delegate] { delegate.showCommandPanel(); },
        .showSettings = [&delegate] { delegate.showSettings(); },
        .quit = [&delegate] { delegate.quit(); },
    });
    // Ended from outside, Wordlark ends as Quit ends it.
    const auto terminationSignals =
        wordlark::TerminationSignals::install([&delegate](int) { delegate.quit(); });
    // The tray's tooltip says when the shortcut does not work.
    wordlark::HotKeyService& hotKey = delegate.controller().hotKeyService();
    // Started from a terminal (as scripts/run.sh does), Wordlark says once,
    // on standard output, how to open the panel, as soon as the desktop has
    // answered the hot key.
    bool toldHowToOpen = ::isatty(STDOUT_FILENO) == 0;
    const wordlark::Subscription hotKeyOutcomes = hotKey.outcomeDidChange().add([&] {
        tray.setShortcutProblem(hotKey.problem());
        if (toldHowToOpen || hotKey.isWaiting())
            return;
        toldHowToOpen = true;
        const auto problem = hotKey.problem();
        const std::string line =
            problem ? "Wordlark runs. " + *problem + ". Or run: wordlark --open"
                    : "Wordlark runs: press " + hotKey.shortcut().name + " to open the panel.";
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    // The tray and the socket come before the hot key, whose registration a
    // desktop may answer only later: `wordlark --open` works meanwhile. The
    // requests the socket takes are served from the event loop, after
    // start-up. The lock is this instance's: without the socket it runs all
    // the same.
    if (instance.listen([&delegate, &platform](const Request& request,
                                               wordlark::SingleInstanceService::Reply reply) {
            perform(delegate, *platform, request, reply);
        }) != wordlark::SingleInstanceService::ListenResult::listening)
        warnWithoutCommandSocket(instance.failure());
    delegate.applicationDidFinishLaunching();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        wordlark::AppLogger::shared().log("tray unavailable");

    if (commandLine.action == CommandLine::Action::command)
        perform(delegate, *platform, wish, [](bool, const std::string&) {});
    return QApplication::exec();
}
