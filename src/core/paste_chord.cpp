#include "paste_chord.h"

#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace wordlark {

namespace {

struct Terminal {
    std::string_view windowClass; // lower case
    PasteChord chord;
};

// Each row was tried with the terminal itself: the chord that pastes the
// clipboard there by default. xterm and urxvt have none; their Shift+Insert
// pastes the primary selection.
constexpr std::array<Terminal, 17> terminals{{
    {"xterm", PasteChord::shiftInsert},
    {"urxvt", PasteChord::shiftInsert},
    {"gnome-terminal", PasteChord::controlShiftV},
    {"xfce4-terminal", PasteChord::controlShiftV},
    {"mate-terminal", PasteChord::controlShiftV},
    {"tilix", PasteChord::controlShiftV},
    {"terminator", PasteChord::controlShiftV},
    {"lxterminal", PasteChord::controlShiftV},
    {"sakura", PasteChord::controlShiftV},
    {"konsole", PasteChord::controlShiftV},
    {"qterminal", PasteChord::controlShiftV},
    {"kitty", PasteChord::controlShiftV},
    {"alacritty", PasteChord::controlShiftV},
    {"st-256color", PasteChord::controlShiftV},
    // Three of them as native Wayland windows, named by their app_id.
    {"org.kde.konsole", PasteChord::controlShiftV},
    {"org.gnome.terminal", PasteChord::controlShiftV},
    {"com.gexperts.tilix", PasteChord::controlShiftV},
}};

std::string folded(std::string_view text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int>(text.size())))
        .foldCase()
        .toUTF8String(result);
    return result;
}

bool isSeparator(char c)
{
    return c == ',' || c == ' ' || c == '\t' || c == '\n';
}

// The classes the user named as terminals.
bool namedByUser(const std::string& windowClass)
{
    const auto stored = Platform::preferences().stringValue(PreferenceKeys::terminalWindowClasses);
    if (!stored)
        return false;
    std::string_view rest = *stored;
    while (!rest.empty()) {
        const auto start = std::find_if_not(rest.begin(), rest.end(), isSeparator);
        const auto end = std::find_if(start, rest.end(), isSeparator);
        if (start != end && folded(std::string_view(start, end)) == windowClass)
            return true;
        rest = std::string_view(end, rest.end());
    }
    return false;
}

} // namespace

std::string_view describe(PasteChord chord)
{
    switch (chord) {
    case PasteChord::controlV:
        return "Ctrl+V";
    case PasteChord::controlShiftV:
        return "Ctrl+Shift+V";
    case PasteChord::shiftInsert:
        return "Shift+Insert";
    }
    return {};
}

PasteChord PasteChordRule::chordFor(const std::optional<std::string>& windowClass) const
{
    if (!windowClass || windowClass->empty())
        return PasteChord::controlV;
    const std::string name = folded(*windowClass);
    for (const Terminal& terminal : terminals) {
        if (terminal.windowClass == name)
            return terminal.chord;
    }
    return namedByUser(name) ? PasteChord::controlShiftV : PasteChord::controlV;
}

} // namespace wordlark
