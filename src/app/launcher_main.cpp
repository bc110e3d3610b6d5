// bin/wordlark: the command line and the hand-over to the running Wordlark,
// without Qt. A desktop's hot key that runs `wordlark --open` costs the start
// of this small program and one round on the instance socket. When no
// Wordlark takes the request, the resident program, the Qt application, is
// loaded from its private library into this process and runs here.

#include "application_entry.h"
#include "command_line.h"
#include "instance_client.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <string>
#include <vector>

#ifndef WORDLARK_VERSION
#define WORDLARK_VERSION "Development"
#endif

namespace {

using wordlark::CommandLine;
using wordlark::InstanceRequest;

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
        std::fprintf(stderr, "wordlark: %s\n", commandLine.error.c_str());
        return 2;
    case CommandLine::Action::run:
    case CommandLine::Action::command:
    case CommandLine::Action::bindGnomeShortcut:
    case CommandLine::Action::unbindGnomeShortcut:
        break;
    }
    return std::nullopt;
}

// Hands a command that is answered (--paste, --new) to the running Wordlark
// and says what came of it, on standard error: success or not, the exit code
// tells. Such a command needs a Wordlark that runs: it starts none.
int askRunningInstance(const CommandLine& commandLine)
{
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    const InstanceRequest request{
        .command = commandLine.command,
        .activationToken = token != nullptr ? token : "",
        .keyword = commandLine.keyword,
    };
    const auto reply = wordlark::InstanceClient().ask(request);
    if (!reply) {
        std::fputs("wordlark: no running Wordlark; start it first\n", stderr);
        return 1;
    }
    if (!reply->message.empty())
        std::fprintf(stderr, "wordlark: %s\n", reply->message.c_str());
    return reply->succeeded ? 0 : 1;
}

// Runs the Qt application in this process. The library is found through the
// program's RUNPATH: the private library folder of the installation, or the
// program's own folder in the build tree.
int runApplication(int argc, char** argv)
{
    void* library = ::dlopen(WORDLARK_APPLICATION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "wordlark: cannot load the application: %s\n", ::dlerror());
        return 1;
    }
    const auto entry = reinterpret_cast<wordlark::ApplicationEntry>(
        ::dlsym(library, wordlark::applicationEntryName));
    if (entry == nullptr) {
        std::fprintf(stderr, "wordlark: %s lacks its entry: %s\n", WORDLARK_APPLICATION_LIBRARY,
                     ::dlerror());
        return 1;
    }
    // Never unloaded: the application's objects live until the process ends.
    return entry(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    const CommandLine commandLine =
        CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (const auto exitCode = answerWithoutDisplay(commandLine))
        return *exitCode;
    if (commandLine.action == CommandLine::Action::command &&
        InstanceRequest::isAnswered(commandLine.command))
        return askRunningInstance(commandLine);

    // One Wordlark per session: a later start hands its wish to the first.
    // A desktop that started this program to show a window gave it a token
    // for taking the keyboard; the window is the running instance's.
    if (commandLine.action == CommandLine::Action::run ||
        commandLine.action == CommandLine::Action::command) {
        const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
        const InstanceRequest wish{
            .command = commandLine.action == CommandLine::Action::command
                           ? commandLine.command
                           : InstanceRequest::Command::open,
            .activationToken = token != nullptr ? token : "",
            .keyword = {},
        };
        if (wordlark::InstanceClient().send(wish))
            return 0;
        if (wish.command == InstanceRequest::Command::quit) {
            std::fputs("wordlark: no running Wordlark to quit\n", stderr);
            return 1;
        }
    }
    return runApplication(argc, argv);
}
