#pragma once

#include "instance_request.h"

#include <optional>
#include <string>
#include <vector>

namespace wordlark {

// What the wordlark command was asked to do.
struct CommandLine {
    enum class Action {
        run,     // start the resident program, or open the running one's panel
        command, // hand `command` to the running instance (started first if none)
        version,
        help,
        bindGnomeShortcut,   // write GNOME's custom shortcut for the recorded hot key
        unbindGnomeShortcut, // remove that shortcut
        invalid,             // `error` says what was not understood
    };

    Action action = Action::run;
    InstanceRequest::Command command = InstanceRequest::Command::open;
    // The prompt's keyword, for the commands that take one (--paste, --new).
    std::string keyword;
    std::string error; // one line, without the program name

    static CommandLine parse(const std::vector<std::string>& arguments);
    static std::string helpText();
};

} // namespace wordlark
