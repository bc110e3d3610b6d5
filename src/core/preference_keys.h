#pragma once

#include <string_view>

namespace wordlark::PreferenceKeys {

inline constexpr std::string_view promptFolderPath = "promptFolderPath";
inline constexpr std::string_view loggingEnabled = "loggingEnabled";
inline constexpr std::string_view switchToRomanInputSource = "switchToRomanInputSource";
inline constexpr std::string_view shortcutKeyCode = "shortcutKeyCode";
inline constexpr std::string_view shortcutModifiers = "shortcutModifiers";
inline constexpr std::string_view shortcutName = "shortcutName";
// Whether a prompt's {{name}} placeholders are filled in before it is pasted.
inline constexpr std::string_view fillInFields = "fillInFields";
// Whether the clipboard's previous content is given back after a paste.
inline constexpr std::string_view restoreClipboard = "restoreClipboard";
// Window classes of terminal emulators beyond the built-in table.
inline constexpr std::string_view terminalWindowClasses = "terminalWindowClasses";

} // namespace wordlark::PreferenceKeys
