/*
 * Escapes arbitrary bytes so that they fit in one space-separated field, and reads them back.
 * standsForItself decides for both directions which bytes appear unchanged, so unescapedField
 * refuses a raw byte that escapedField would have escaped.
 */
#include "line_field.h"

namespace wordlark {

namespace {

constexpr std::string_view hexDigits = "0123456789ABCDEF";

bool standsForItself(char byte)
{
    return byte > ' ' && byte < 0x7f && byte != '%';
}

int hexValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

} // namespace

std::string escapedField(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        if (standsForItself(byte)) {
            text += byte;
            continue;
        }
        // A plain char may be negative, which would give a wrong index. As unsigned, 0xE9 splits
        // into 14 and 9 and is written "%E9".
        const auto value = static_cast<unsigned char>(byte);
        text += '%';
        text += hexDigits[value >> 4];
        text += hexDigits[value & 0xf];
    }
    return text;
}

std::optional<std::string> unescapedField(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char byte = text[index];
        if (standsForItself(byte)) {
            bytes += byte;
            continue;
        }
        // Two more characters must follow: "%4" has size 2, and 0 + 2 reaches it, so it is
        // refused.
        if (byte != '%' || index + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%41" gives 4 * 16 + 1 = 65, the letter A. Lower-case digits are read too, though never
        // written.
        bytes += static_cast<char>(high * 16 + low);
        index += 2;
    }
    return bytes;
}

} // namespace wordlark
