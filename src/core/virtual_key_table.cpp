/*
 * Translates between stored key codes and XKB key names, in both directions, from one constant
 * table. Both lookups scan it from the top, and a code or name that is not listed gives an empty
 * optional. No code and no name appears twice, so translating there and back returns the starting
 * value; a new row has to keep that true.
 */
#include "virtual_key_table.h"

#include <algorithm>
#include <iterator>

namespace wordlark {

namespace {

// clang-format off
constexpr VirtualKeyTable::Entry table[] = {
    // letters
    {0x00, "AC01"}, {0x01, "AC02"}, {0x02, "AC03"}, {0x03, "AC04"}, {0x04, "AC06"},
    {0x05, "AC05"}, {0x06, "AB01"}, {0x07, "AB02"}, {0x08, "AB03"}, {0x09, "AB04"},
    {0x0B, "AB05"}, {0x0C, "AD01"}, {0x0D, "AD02"}, {0x0E, "AD03"}, {0x0F, "AD04"},
    {0x10, "AD06"}, {0x11, "AD05"}, {0x1F, "AD09"}, {0x20, "AD07"}, {0x22, "AD08"},
    {0x23, "AD10"}, {0x25, "AC09"}, {0x26, "AC07"}, {0x28, "AC08"}, {0x2D, "AB06"},
    {0x2E, "AB07"},
    // digits
    {0x12, "AE01"}, {0x13, "AE02"}, {0x14, "AE03"}, {0x15, "AE04"}, {0x17, "AE05"},
    {0x16, "AE06"}, {0x1A, "AE07"}, {0x1C, "AE08"}, {0x19, "AE09"}, {0x1D, "AE10"},
    // punctuation; 0x0A is the ISO key beside the left Shift
    {0x1B, "AE11"}, {0x18, "AE12"}, {0x21, "AD11"}, {0x1E, "AD12"}, {0x29, "AC10"},
    {0x27, "AC11"}, {0x2A, "BKSL"}, {0x2B, "AB08"}, {0x2F, "AB09"}, {0x2C, "AB10"},
    {0x32, "TLDE"}, {0x0A, "LSGT"},
    // Japanese keyboards: Yen, underscore, keypad comma, Eisu and Kana
    {0x5D, "AE13"}, {0x5E, "AB11"}, {0x5F, "JPCM"}, {0x66, "HJCV"}, {0x68, "HNGL"},
    // editing and navigation; Help sits where PC keyboards have Insert
    {0x24, "RTRN"}, {0x30, "TAB"},  {0x31, "SPCE"}, {0x33, "BKSP"}, {0x35, "ESC"},
    {0x75, "DELE"}, {0x72, "INS"},  {0x73, "HOME"}, {0x77, "END"},  {0x74, "PGUP"},
    {0x79, "PGDN"}, {0x7B, "LEFT"}, {0x7C, "RGHT"}, {0x7D, "DOWN"}, {0x7E, "UP"},
    {0x6E, "COMP"},
    // function keys
    {0x7A, "FK01"}, {0x78, "FK02"}, {0x63, "FK03"}, {0x76, "FK04"}, {0x60, "FK05"},
    {0x61, "FK06"}, {0x62, "FK07"}, {0x64, "FK08"}, {0x65, "FK09"}, {0x6D, "FK10"},
    {0x67, "FK11"}, {0x6F, "FK12"}, {0x69, "FK13"}, {0x6B, "FK14"}, {0x71, "FK15"},
    {0x6A, "FK16"}, {0x40, "FK17"}, {0x4F, "FK18"}, {0x50, "FK19"}, {0x5A, "FK20"},
    // keypad
    {0x52, "KP0"},  {0x53, "KP1"},  {0x54, "KP2"},  {0x55, "KP3"},  {0x56, "KP4"},
    {0x57, "KP5"},  {0x58, "KP6"},  {0x59, "KP7"},  {0x5B, "KP8"},  {0x5C, "KP9"},
    {0x41, "KPDL"}, {0x43, "KPMU"}, {0x45, "KPAD"}, {0x4B, "KPDV"}, {0x4C, "KPEN"},
    {0x4E, "KPSU"}, {0x51, "KPEQ"},
    // volume
    {0x48, "VOL+"}, {0x49, "VOL-"}, {0x4A, "MUTE"},
};
// clang-format on

} // namespace

// The result is an optional because 0x00 is a real code (AC01) and cannot stand for "no key". For
// example 0x23 gives "AD10", while 0x34 has no row and gives nothing.
std::optional<std::string_view> VirtualKeyTable::keyName(std::uint32_t virtualKeyCode)
{
    // A linear scan, since the rows are grouped by kind of key and not sorted by code: 0x17 stands
    // before 0x16, so a binary search would miss entries.
    const auto entry =
        std::find_if(std::begin(table), std::end(table), [&](const Entry& candidate) {
            // The argument is wider than the stored code and is compared without narrowing, so
            // 0x10023 matches nothing instead of passing for 0x23.
            return candidate.virtualKeyCode == virtualKeyCode;
        });
    if (entry == std::end(table))
        return std::nullopt;
    // The view points at a string literal, so it outlives the call.
    return entry->keyName;
}

std::optional<std::uint16_t> VirtualKeyTable::virtualKeyCode(std::string_view keyName)
{
    // The match is exact in case and length: "ESC" is found, "esc" or a name padded with spaces is
    // not.
    const auto entry =
        std::find_if(std::begin(table), std::end(table),
                     [&](const Entry& candidate) { return candidate.keyName == keyName; });
    if (entry == std::end(table))
        return std::nullopt;
    return entry->virtualKeyCode;
}

std::span<const VirtualKeyTable::Entry> VirtualKeyTable::entries()
{
    // The span covers the static table itself, in its written order; nothing is copied.
    return table;
}

} // namespace wordlark
