#include "command_line.h"

namespace wordlark {

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine result;
    if (arguments.empty())
        return result;
    if (arguments.size() > 1) {
        result.action = Action::invalid;
        result.invalidOption = arguments[1];
        return result;
    }
    const std::string& option = arguments.front();
    using Command = SingleInstanceService::Command;
    if (option == "--open") {
        result.action = Action::command;
        result.command = Command::open;
    } else if (option == "--settings") {
        result.action = Action::command;
        result.command = Command::settings;
    } else if (option == "--quit") {
        result.action = Action::command;
        result.command = Command::quit;
    } else if (option == "--version") {
        result.action = Action::version;
    } else if (option == "--help" || option == "-h") {
        result.action = Action::help;
    } else {
        result.action = Action::invalid;
        result.invalidOption = option;
    }
    return result;
}

std::string CommandLine::helpText()
{
    return "Usage: wordlark [--open | --settings | --quit | --version | --help]\n"
           "\n"
           "Without an option, starts Wordlark, or opens the command panel of the\n"
           "Wordlark that already runs.\n"
           "\n"
           "  --open      open the command panel (as the hot key does)\n"
           "  --settings  show the settings window\n"
           "  --quit      end the running Wordlark\n"
           "  --version   print the version\n"
           "  --help      print this help\n";
}

} // namespace wordlark
