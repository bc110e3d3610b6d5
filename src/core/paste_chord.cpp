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

// Each row was tried with the terminal itself, or taken from its own
// documentation where Debian does not package it (WezTerm, Ghostty,
// Contour): the chord that pastes the clipboard there by default. xterm and
// urxvt have none; their Shift+Insert pastes the primary selection. Names are
// X11 classes and, for native Wayland windows, app_ids.
constexpr std::array<Terminal, 31> terminals{{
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
    {"terminology", PasteChord::controlShiftV},
    {"guake", PasteChord::controlShiftV},
    {"tilda", PasteChord::controlShiftV},
    {"yakuake", PasteChord::controlShiftV},
    // Its Shift+Insert types an escape sequence instead of pasting.
    {"cool-retro-term", PasteChord::controlShiftV},
    {"contour", PasteChord::controlShiftV},
    {"org.wezfurlong.wezterm", PasteChord::controlShiftV},
    {"com.mitchellh.ghostty", PasteChord::controlShiftV},
    // Native Wayland windows, by their app_id.
    {"foot", PasteChord::controlShiftV},
    {"footclient", PasteChord::controlShiftV},
    {"org.kde.konsole", PasteChord::controlShiftV},
    {"org.kde.yakuake", PasteChord::controlShiftV},
    {"gnome-terminal-server", PasteChord::controlShiftV},
    {"org.gnome.terminal", PasteChord::controlShiftV},
    {"com.gexperts.tilix", PasteChord::controlShiftV},
    {"cool-retro-term.cool-retro-term", PasteChord::controlShiftV},
    {"org.contourterminal.contour", PasteChord::controlShiftV},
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
