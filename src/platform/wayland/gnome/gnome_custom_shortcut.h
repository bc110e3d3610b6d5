#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wordlark::gnome {

// A custom keyboard shortcut of GNOME's, as Settings > Keyboard > Custom
// Shortcuts makes them: gnome-settings-daemon runs a command line on a key
// combination. Its keys (name, command, binding) live at
// /org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/<folder>/
// and it is active while that path is in the custom-keybindings list of
// org.gnome.settings-daemon.plugins.media-keys. Written with the gsettings
// tool, which goes through whatever settings backend the session uses
// (dconf in a GNOME session); each change returns once gsettings is done.
class GnomeCustomShortcut {
public:
    // folder: letters, digits, '-' and '_' only, as dconf names folders.
    explicit GnomeCustomShortcut(std::string folder = "wordlark");

    const std::string& path() const { return m_path; }

    // Sets the shortcut to run the command (each element one argument, quoted
    // for GNOME's shell-like parsing) on the accelerator ("<Super><Alt>p") and
    // lists it, once, after the user's own; the same call changes it later.
    // Returns why it could not, or none when done.
    std::optional<std::string> bind(const std::string& accelerator,
                                    const std::vector<std::string>& command,
                                    const std::string& name = "Wordlark");
    // Moves the shortcut to the accelerator, its command and name as they
    // are; writes nothing when it is there already. Returns why it could
    // not, or none when done.
    std::optional<std::string> moveTo(const std::string& accelerator);
    // Takes the shortcut out of the list and resets its keys; the user's other
    // shortcuts stay as they were. Returns why it could not, or none when done
    // (also when there was nothing to remove).
    std::optional<std::string> remove();
    // Whether the list holds the shortcut; none when the settings cannot be read.
    std::optional<bool> isBound();

private:
    std::string m_folder;
    std::string m_path;
};

} // namespace wordlark::gnome
