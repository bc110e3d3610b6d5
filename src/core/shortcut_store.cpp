#include "shortcut_store.h"

#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"

#include <limits>
#include <optional>

namespace wordlark {

namespace {

// A stored number that fits the unsigned 32-bit field; anything else (not a
// number, negative, too large) counts as missing.
std::optional<std::uint32_t> readUnsigned32(const Preferences& preferences, std::string_view key)
{
    const auto value = preferences.integerValue(key);
    if (!value || *value < 0 || *value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

} // namespace

ShortcutOption ShortcutStore::defaultShortcut()
{
    return {35, CarbonModifier::command | CarbonModifier::option, "Super + Alt + P"};
}

ShortcutOption ShortcutStore::shortcut() const
{
    const Preferences& preferences = Platform::preferences();
    if (!preferences.contains(PreferenceKeys::shortcutKeyCode) ||
        !preferences.contains(PreferenceKeys::shortcutModifiers))
        return defaultShortcut();
    const auto keyCode = readUnsigned32(preferences, PreferenceKeys::shortcutKeyCode);
    const auto modifiers = readUnsigned32(preferences, PreferenceKeys::shortcutModifiers);
    auto name = preferences.stringValue(PreferenceKeys::shortcutName);
    // Never mix stored and default fields.
    if (!keyCode || !modifiers || !name)
        return defaultShortcut();
    return {*keyCode, *modifiers, std::move(*name)};
}

void ShortcutStore::setShortcut(const ShortcutOption& shortcut) const
{
    Preferences& preferences = Platform::preferences();
    preferences.setInteger(PreferenceKeys::shortcutKeyCode, shortcut.keyCode);
    preferences.setInteger(PreferenceKeys::shortcutModifiers, shortcut.modifiers);
    preferences.setString(PreferenceKeys::shortcutName, shortcut.name);
    shortcutDidChange().notify();
}

ObserverList<>& ShortcutStore::shortcutDidChange()
{
    // Created once, on first use, whichever thread gets here first.
    static ObserverList<> notification;
    return notification;
}

} // namespace wordlark
