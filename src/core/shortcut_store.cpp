#include "shortcut_store.h"

#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "virtual_key_table.h"

#include <limits>
#include <optional>
#include <string>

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

// The stored record when all three fields are there; never mixed with the
// default's fields.
std::optional<ShortcutOption> storedShortcut()
{
    const Preferences& preferences = Platform::preferences();
    if (!preferences.contains(PreferenceKeys::shortcutKeyCode) ||
        !preferences.contains(PreferenceKeys::shortcutModifiers))
        return std::nullopt;
    const auto keyCode = readUnsigned32(preferences, PreferenceKeys::shortcutKeyCode);
    const auto modifiers = readUnsigned32(preferences, PreferenceKeys::shortcutModifiers);
    auto name = preferences.stringValue(PreferenceKeys::shortcutName);
    if (!keyCode || !modifiers || !name)
        return std::nullopt;
    return ShortcutOption{*keyCode, *modifiers, std::move(*name)};
}

// The recorder's rules, for a record it did not make.
std::optional<std::string> problemOf(const ShortcutOption& shortcut)
{
    constexpr std::uint32_t modifierBits = CarbonModifier::command | CarbonModifier::shift |
                                           CarbonModifier::option | CarbonModifier::control;
    if ((shortcut.modifiers & modifierBits) == 0)
        return "no modifier key in shortcutModifiers=" + std::to_string(shortcut.modifiers);
    if ((shortcut.modifiers & ~modifierBits) != 0)
        return "shortcutModifiers=" + std::to_string(shortcut.modifiers) +
               " holds bits of no modifier key";
    if (!VirtualKeyTable::keyName(shortcut.keyCode))
        return "shortcutKeyCode=" + std::to_string(shortcut.keyCode) + " is no key of the keyboard";
    return std::nullopt;
}

} // namespace

ShortcutOption ShortcutStore::defaultShortcut()
{
    return {35, CarbonModifier::command | CarbonModifier::option, "Super + Alt + P"};
}

ShortcutOption ShortcutStore::shortcut() const
{
    auto stored = storedShortcut();
    // A bare key would be taken from every program; a code of no key could
    // never be pressed.
    if (!stored || problemOf(*stored))
        return defaultShortcut();
    return std::move(*stored);
}

std::optional<std::string> ShortcutStore::storedProblem() const
{
    const auto stored = storedShortcut();
    return stored ? problemOf(*stored) : std::nullopt;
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
