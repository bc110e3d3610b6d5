#pragma once

#include "hot_key_port.h"
#include "us_key_names.h"

namespace wordlark::wayland {

// wlroots compositors offer clients no global keys: the user binds
// `wordlark --open` in the compositor's configuration. Every registration is
// refused with that reason, and the binding is written out in sway's words
// (which Hyprland and river users translate as README shows).
class CompositorHotKey final : public SynchronousHotKey {
public:
    CompositorHotKey();

    Result registerNow(std::uint32_t keyCode, std::uint32_t modifiers,
                       std::function<void()> onPressed) override;
    // "bindcode Mod4+Mod1+33 exec wordlark --open": the key position, as
    // shortcuts are, which fires under every layout (sway translates a
    // `bindsym --to-code` key through the first layout only, so with `ru,us`
    // it never fired while Russian was active); none for a key position
    // without a code.
    std::optional<std::string> compositorBinding(std::uint32_t keyCode,
                                                 std::uint32_t modifiers) override;

private:
    xkb::UsKeyNames m_keyNames;
};

} // namespace wordlark::wayland
