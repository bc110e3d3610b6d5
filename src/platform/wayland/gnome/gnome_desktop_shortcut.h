#pragma once

#include "desktop_shortcut_port.h"
#include "gnome_custom_shortcut.h"
#include "us_key_names.h"

namespace wordlark::gnome {

// Wordlark's custom shortcut in GNOME: GNOME runs `wordlark --open` (the
// program as programCommand finds it) on the combination, named as GNOME
// Settings names keys.
class GnomeDesktopShortcut final : public DesktopShortcutPort {
public:
    std::string desktopName() const override { return "GNOME"; }
    void readBound(std::function<void(bool bound)> done) override;
    void bind(std::uint32_t keyCode, std::uint32_t modifiers, Done done) override;
    void remove(Done done) override;

    // Moves the bound shortcut to the combination, running what it ran
    // before (the installed program, say, though a build is running now).
    void move(std::uint32_t keyCode, std::uint32_t modifiers, Done done);

    // The combination as GNOME reads it ("<Alt><Super>p"); none for a key
    // position without a name.
    std::optional<std::string> accelerator(std::uint32_t keyCode, std::uint32_t modifiers) const;

private:
    xkb::UsKeyNames m_keyNames;
    GnomeCustomShortcut m_shortcut;
};

} // namespace wordlark::gnome
