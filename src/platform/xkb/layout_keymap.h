#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <xkbcommon/xkbcommon.h>

namespace wordlark::xkb {

// A keymap compiled by xkbcommon from layout names ("us", "us,ru") with the
// default rules and model, independent of any display: what Wordlark types
// with on Wayland, and what it names keys by where the compositor's keymap is
// out of reach.
class LayoutKeymap {
public:
    // None when xkbcommon cannot compile the layouts (and their variants,
    // separated by commas as the layouts are).
    static std::unique_ptr<LayoutKeymap> compile(const std::string& layouts = "us",
                                                 const std::string& variants = {});
    // A keymap written out in the text format; none when it does not compile.
    static std::unique_ptr<LayoutKeymap> fromText(const std::string& text);

    xkb_keymap* keymap() const { return m_keymap.get(); }
    // The keymap in the text format compositors read.
    std::string text() const;
    // The key at an XKB position name ("AD10"); none when the keymap lacks it.
    std::optional<xkb_keycode_t> keycode(std::string_view keyName) const;
    // The name of the key's level-one keysym in the first group ("p", "F1",
    // "space"); empty for a key without one.
    std::string levelOneKeysymName(xkb_keycode_t keycode) const;
    // The text of that keysym; none for keysyms without text and for control
    // characters (Return, Escape, Tab...).
    std::optional<std::string> levelOneText(xkb_keycode_t keycode) const;
    // The mask of a named modifier (XKB_MOD_NAME_CTRL...), 0 when unknown.
    std::uint32_t modifierMask(const char* name) const;

private:
    xkb_keysym_t levelOneKeysym(xkb_keycode_t keycode) const;

    struct ContextDeleter {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
    };
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    };

    std::unique_ptr<xkb_context, ContextDeleter> m_context;
    std::unique_ptr<xkb_keymap, KeymapDeleter> m_keymap;
};

} // namespace wordlark::xkb
