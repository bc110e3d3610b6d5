#pragma once

#include "autostart_store.h"
#include "desktop_shortcut_port.h"
#include "observer_list.h"

#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

class HotKeyService;

// What the settings window shows and changes, with the same defaults the
// rest of the program applies: every value is read afresh from the
// preferences, so changes made elsewhere show at once.
class SettingsModel {
public:
    // With the program's hot key service, the model tells what became of the
    // shortcut; without, it knows of no problem.
    explicit SettingsModel(HotKeyService* hotKey = nullptr) : m_hotKey(hotKey) {}

    // The folder prompts are read from; the default one while none is chosen.
    std::string promptFolderPath() const;
    void setPromptFolderPath(std::string_view path);
    bool switchesToRomanInput() const;
    void setSwitchesToRomanInput(bool enabled);
    // Why the switch cannot work here; empty where it can.
    std::string romanInputUnavailableReason() const;
    // Whether a prompt's {{name}} placeholders are filled in before pasting;
    // off, every prompt pastes exactly as written.
    bool fillsInFields() const;
    void setFillsInFields(bool enabled);
    // Whether the clipboard's previous content is given back after a paste:
    // off by default, and off where the desktop cannot give it back.
    bool restoresClipboard() const;
    void setRestoresClipboard(bool enabled);
    // Why the clipboard cannot be given back on this desktop; empty where it
    // can.
    std::string restoreClipboardUnavailableReason() const;
    bool loggingEnabled() const;
    // The log records its own switching: "logging enabled" is the first
    // record, "logging disabled" the last.
    void setLoggingEnabled(bool enabled);
    // Whether Wordlark may type into other windows; with prompt, the desktop
    // may ask the user.
    bool accessibilityTrusted(bool prompt) const;
    // What the user still has to do to allow it; empty when nothing.
    std::string accessibilityAdvice() const;
    // Whether Wordlark starts with the desktop session: the autostart entry
    // is the only record, so this reads it afresh each time.
    bool startsAtLogin() const;
    AutostartStore::Result setStartsAtLogin(bool enabled);

    // Why the shortcut does not work, as a sentence inviting the user to
    // record another; none while it is registered.
    std::optional<std::string> shortcutProblem() const;
    // Where the desktop keeps the shortcut as one of its own (GNOME): the
    // desktop's name; none elsewhere and without a service.
    std::optional<std::string> desktopShortcutName() const;
    // Whether the desktop's shortcut runs Wordlark now.
    bool desktopShortcutBound() const;
    // Writes or removes the desktop's shortcut; done tells why not (none when
    // done), later.
    void setDesktopShortcutBound(bool bound, DesktopShortcutPort::Done done);
    // Looks again whether the desktop's shortcut is there: it may have been
    // changed in the desktop's own settings.
    void recheckDesktopShortcut();

    // Told the key after each change of a stored setting.
    ObserverList<std::string_view>& changes() const;
    // Told after each registration of the shortcut; none without a service.
    ObserverList<>* shortcutOutcomes() const;

private:
    HotKeyService* m_hotKey;
};

} // namespace wordlark
