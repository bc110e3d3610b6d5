/*
 * Turns the program's arguments into one CommandLine and holds the help text. Each option is read
 * into a fresh value, and the first one becomes the result; a second option is an error, since a
 * run does one thing. Problems are reported through the result's action and error, so the caller
 * does the printing and picks the exit status. With no arguments the default action, run, stands.
 */
#include "command_line.h"

namespace wordlark {

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    using Command = InstanceRequest::Command;
    CommandLine result;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& option = arguments[index];
        // Kept apart from the result, so that a second option cannot overwrite what the first one
        // asked for.
        CommandLine next;
        if (option == "--paste" || option == "--new") {
            // The keyword is the next argument, whatever it looks like.
            next.action = Action::command;
            next.command = option == "--paste" ? Command::paste : Command::newPrompt;
            // The end of the list is tested first, which keeps the read of the next element in
            // range: with --paste alone, index + 1 is 1 and equals the size. An empty keyword is
            // refused in the same way.
            if (index + 1 == arguments.size() || arguments[index + 1].empty()) {
                result.action = Action::invalid;
                result.error = "'" + option + "' needs a keyword (see wordlark --help)";
                return result;
            }
            // Moves the index onto the keyword, so the loop's own increment steps past it and it
            // is not read as an option.
            next.keyword = arguments[++index];
            // Counts bytes, not characters, so an accented letter in UTF-8 uses up two or more; a
            // keyword of exactly the maximum length passes.
            if (next.keyword.size() > InstanceRequest::maximumKeywordLength) {
                result.action = Action::invalid;
                result.error = "the keyword after '" + option + "' is longer than " +
                               std::to_string(InstanceRequest::maximumKeywordLength) +
                               " bytes (see wordlark --help)";
                return result;
            }
        } else if (option == "--open") {
            next.action = Action::command;
            next.command = Command::open;
        } else if (option == "--settings") {
            next.action = Action::command;
            next.command = Command::settings;
        } else if (option == "--quit") {
            next.action = Action::command;
            next.command = Command::quit;
        } else if (option == "--version") {
            next.action = Action::version;
        } else if (option == "--bind-gnome-shortcut") {
            next.action = Action::bindGnomeShortcut;
        } else if (option == "--unbind-gnome-shortcut") {
            next.action = Action::unbindGnomeShortcut;
        } else if (option == "--help" || option == "-h") {
            next.action = Action::help;
        } else {
            // Returns at once and replaces an earlier complaint about a second option: --open
            // --quit --bogus names --bogus, while --open --quit --help names --quit.
            result.action = Action::invalid;
            result.error = "unknown option '" + option + "' (see wordlark --help)";
            return result;
        }
        // The first option not understood is the one to name, so finish
        // reading before refusing a second one.
        if (result.action == Action::run)
            result = next;
        else if (result.error.empty())
            result.error = "one option at a time: '" + option + "' (see wordlark --help)";
    }
    // A second option records only its error inside the loop and leaves the first one's action in
    // place, so the action is turned to invalid here.
    if (!result.error.empty())
        result.action = Action::invalid;
    return result;
}

std::string CommandLine::helpText()
{
    return "Usage: wordlark [--open | --settings | --quit | --paste KEYWORD |\n"
           "                --new KEYWORD | --bind-gnome-shortcut |\n"
           "                --unbind-gnome-shortcut | --version | --help]\n"
           "\n"
           "Without an option, starts Wordlark, or opens the command panel of the\n"
           "Wordlark that already runs.\n"
           "\n"
           "  --open      open the command panel (as the hot key does)\n"
           "  --settings  show the settings window\n"
           "  --quit      end the running Wordlark\n"
           "  --paste KEYWORD\n"
           "              paste the prompt into the window in front, without the\n"
           "              panel (on Wayland the panel opens with it, for Return);\n"
           "              a prompt with fields to fill in opens the panel with them\n"
           "  --new KEYWORD\n"
           "              save the clipboard's text as KEYWORD.md in the prompt\n"
           "              folder (never over an existing prompt)\n"
           "  --bind-gnome-shortcut\n"
           "              make the hot key a GNOME custom shortcut that runs\n"
           "              wordlark --open (GNOME offers programs no global keys)\n"
           "  --unbind-gnome-shortcut\n"
           "              remove that GNOME shortcut\n"
           "  --version   print the version\n"
           "  --help      print this help\n";
}

} // namespace wordlark
