#pragma once

#include <QObject>
#include <functional>
#include <memory>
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
// (dconf in a GNOME session), run without waiting: each call answers on a
// later turn of the event loop, nothing once this object is gone.
class GnomeCustomShortcut {
public:
    // Why it could not; none when done.
    using Done = std::function<void(const std::optional<std::string>& failure)>;

    // folder: letters, digits, '-' and '_' only, as dconf names folders.
    explicit GnomeCustomShortcut(std::string folder = "wordlark");
    ~GnomeCustomShortcut();

    const std::string& path() const { return m_path; }

    // Sets the shortcut to run the command (each element one argument, quoted
    // for GNOME's shell-like parsing) on the accelerator ("<Super><Alt>p") and
    // lists it, once, after the user's own; the same call changes it later.
    void bind(const std::string& accelerator, const std::vector<std::string>& command, Done done,
              const std::string& name = "Wordlark");
    // Moves the shortcut to the accelerator, its command and name as they
    // are; writes nothing when it is there already.
    void moveTo(const std::string& accelerator, Done done);
    // Takes the shortcut out of the list and resets its keys; the user's other
    // shortcuts stay as they were. Done also when there was nothing to remove.
    void remove(Done done);
    // Whether the list holds the shortcut; none when the settings cannot be read.
    void readBound(std::function<void(std::optional<bool>)> done);

private:
    std::string m_folder;
    std::string m_path;
    // The gsettings processes under way, which go with this object.
    std::unique_ptr<QObject> m_processes;
};

} // namespace wordlark::gnome
