#pragma once

#include "hot_key_port.h"
#include "us_key_names.h"

namespace wordlark::gnome {

// GNOME 43 has no global shortcuts service for programs: the key is a custom
// shortcut of GNOME's that runs `wordlark --open`. Every registration is
// refused with that reason; the binding says how to make the shortcut, with
// `wordlark --bind-gnome-shortcut` or by hand in GNOME Settings.
class GnomeHotKey final : public HotKeyPort {
public:
    GnomeHotKey();

    Result registerHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                          std::function<void()> onPressed) override;
    // None for a key position without a name.
    std::optional<std::string> compositorBinding(std::uint32_t keyCode,
                                                 std::uint32_t modifiers) override;

private:
    xkb::UsKeyNames m_keyNames;
};

} // namespace wordlark::gnome
