#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// The key combinations that paste, as the target window understands them.
enum class PasteChord {
    // Text fields of every toolkit.
    controlV,
    // Most terminal emulators, where Ctrl+V types a control character.
    controlShiftV,
    // The primary selection in xterm and urxvt; also what a keymap without a
    // Latin v can type. Whoever sends it puts the text into the primary
    // selection too.
    shiftInsert,
};

// The chord as the user would name its keys ("Ctrl+Shift+V").
std::string_view describe(PasteChord chord);

// Which chord pastes the clipboard into a window of this class. Terminal
// emulators are told by their class, case-insensitively, from a built-in table
// and from the terminalWindowClasses setting (class names separated by
// commas), which is read afresh on every paste.
class PasteChordRule {
public:
    PasteChord chordFor(const std::optional<std::string>& windowClass) const;
};

} // namespace wordlark
