/*
 * Asks a layout for the keysym on each of 33 letter-row keys and checks that together they cover
 * the alphabet.
 */
#include "latin_letters.h"

#include <array>
#include <bitset>
#include <string>

namespace wordlark {

namespace {

// XKB keysyms of the Latin letters equal their ASCII codes.
constexpr std::uint32_t keysymSmallA = 'a';
constexpr std::uint32_t keysymSmallZ = 'z';
constexpr std::uint32_t keysymCapitalA = 'A';
constexpr std::uint32_t keysymCapitalZ = 'Z';

// The rows fill the array exactly, 12 + 11 + 10 = 33 names from AD01 to AB10, so a changed count
// needs a changed size.
const std::array<std::string, 33> letterKeys = [] {
    std::array<std::string, 33> names;
    std::size_t next = 0;
    const auto addRow = [&](const char* row, int count) {
        for (int i = 1; i <= count; ++i)
            names[next++] = std::string(row) + (i < 10 ? "0" : "") + std::to_string(i);
    };
    addRow("AD", 12);
    addRow("AC", 11);
    addRow("AB", 10);
    return names;
}();

} // namespace

bool typesLatinLetters(const LevelOneKeysym& levelOneKeysym)
{
    // One bit per letter, shared by both cases: q and Q both set bit 16. Other keysyms, including
    // 0 for an empty key, set none.
    std::bitset<26> letters;
    for (const auto& name : letterKeys) {
        const std::uint32_t keysym = levelOneKeysym(name);
        if (keysym >= keysymSmallA && keysym <= keysymSmallZ)
            letters.set(keysym - keysymSmallA);
        else if (keysym >= keysymCapitalA && keysym <= keysymCapitalZ)
            letters.set(keysym - keysymCapitalA);
    }
    return letters.all();
}

} // namespace wordlark
