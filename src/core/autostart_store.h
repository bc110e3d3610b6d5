#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace wordlark {

// Whether Wordlark starts with the desktop session. The one place this is
// kept is the XDG autostart entry $XDG_CONFIG_HOME/autostart/wordlark.desktop
// (default ~/.config/autostart): every read looks at that file, so an entry
// the user made or deleted by hand counts at once.
//
// An entry counts as "on" when it is a regular file (or a link to one) whose
// first group is [Desktop Entry] and which neither says Hidden=true (the
// autostart rules' way to switch an entry off) nor
// X-GNOME-Autostart-enabled=false (GNOME's). Anything else by that name is
// "off" and is replaced when the user turns starting at login on.
class AutostartStore {
public:
    // The outcome of a change: success, or a short reason to show the user.
    struct Result {
        bool succeeded = true;
        std::string reason;

        static Result success() { return {}; }
        static Result failure(std::string reason) { return {false, std::move(reason)}; }
    };

    // The entry's place under the current XDG_CONFIG_HOME (read anew each call).
    static std::filesystem::path entryFile();

    bool isEnabled() const;

    // On: writes an entry that runs `wordlark`, creating the folder as needed;
    // an entry that is already on is left as it is. Off: removes the entry
    // when it is on, and leaves anything that is off alone. Afterwards
    // isEnabled() == enabled unless the result is a failure.
    Result setEnabled(bool enabled) const;
};

} // namespace wordlark
