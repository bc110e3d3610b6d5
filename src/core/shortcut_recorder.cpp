#include "shortcut_recorder.h"

#include <array>
#include <string_view>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace wordlark {

namespace {

struct Modifier {
    std::uint32_t flag;
    std::uint32_t carbonBit;
    std::string_view name;
};

// In the order the names are shown. The names are those printed on a PC
// keyboard; the flags and mask bits keep their Command and Option names.
constexpr std::array<Modifier, 4> modifiers{{
    {ModifierFlag::control, CarbonModifier::control, "Ctrl"},
    {ModifierFlag::option, CarbonModifier::option, "Alt"},
    {ModifierFlag::shift, CarbonModifier::shift, "Shift"},
    {ModifierFlag::command, CarbonModifier::command, "Super"},
}};

// Full Unicode upper-casing, independent of the user's locale ("ß" gives "SS").
std::string upperCased(const std::string& text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

} // namespace

std::optional<ShortcutOption> ShortcutRecorder::shortcut(const KeyDownEvent& event) const
{
    const std::uint32_t mask = carbonModifiers(event.modifierFlags);
    if (mask == 0 || !event.keyCode)
        return std::nullopt;
    return ShortcutOption{*event.keyCode, mask,
                          modifierName(event.modifierFlags) + " + " + keyName(event)};
}

std::uint32_t ShortcutRecorder::carbonModifiers(std::uint32_t modifierFlags)
{
    std::uint32_t mask = 0;
    for (const Modifier& modifier : modifiers) {
        if (modifierFlags & modifier.flag)
            mask |= modifier.carbonBit;
    }
    return mask;
}

std::string ShortcutRecorder::modifierName(std::uint32_t modifierFlags)
{
    std::string name;
    for (const Modifier& modifier : modifiers) {
        if (!(modifierFlags & modifier.flag))
            continue;
        if (!name.empty())
            name += " + ";
        name += modifier.name;
    }
    return name;
}

std::string ShortcutRecorder::keyName(const KeyDownEvent& event)
{
    if (event.charactersIgnoringModifiers && !event.charactersIgnoringModifiers->empty())
        return upperCased(*event.charactersIgnoringModifiers);
    return "Key " + std::to_string(event.keyCode.value_or(0));
}

} // namespace wordlark
