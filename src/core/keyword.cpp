/*
 * Trims a typed text by walking it once as UTF-8 and noting where the first and last characters to
 * keep lie.
 */
#include "keyword.h"

#include <cstdint>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace wordlark {

namespace {

bool isWhiteSpaceOrNewline(UChar32 c)
{
    if (c < 0x80)
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // U+0085 is a control character by category, so the switch below would miss it.
    if (c == 0x85)
        return true;
    switch (u_charType(c)) {
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
        return true;
    default:
        return false;
    }
}

// The trimmed part of the text.
std::string_view trimmed(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t begin = length;
    std::size_t end = 0;
    for (std::size_t i = 0; i < length;) {
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // Bytes that are not UTF-8 are kept like any other character.
        if (c < 0 || !isWhiteSpaceOrNewline(c)) {
            if (begin == length)
                begin = start;
            // U8_NEXT has moved i past the character, so "  ab c " gives begin 2 and end 6, and
            // the inner space stays.
            end = i;
        }
    }
    if (begin == length)
        return {};
    return text.substr(begin, end - begin);
}

} // namespace

Keyword::Keyword(std::string_view typed) : m_text(trimmed(typed)) {}

} // namespace wordlark
