/*
 * Writes strings and string lists in GVariant's text form and reads lists back. The reader is a
 * single pass in which the helpers share one position, at, and move it past what they consume. Any
 * deviation from the expected form yields none for the whole list, never a partial result.
 */
#include "gsettings_text.h"

#include <cstdio>

namespace wordlark::gnome {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void skipSpace(const std::string& text, std::size_t& at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
}

// Appends the character as UTF-8.
void appendUtf8(std::string& out, unsigned long code)
{
    // The ranges follow UTF-8's lengths of one to four bytes, with six bits in each continuation
    // byte: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// A quoted string starting at `at` (either quote), escapes resolved.
std::optional<std::string> parseString(const std::string& text, std::size_t& at)
{
    if (at >= text.size() || (text[at] != '\'' && text[at] != '"'))
        return std::nullopt;
    // The opening quote decides which one closes, so the other kind may stand unescaped inside. On
    // success at is left just after the closing quote.
    const char quote = text[at++];
    std::string value;
    while (at < text.size()) {
        const char c = text[at++];
        if (c == quote)
            return value;
        if (c != '\\') {
            value += c;
            continue;
        }
        if (at >= text.size())
            return std::nullopt;
        const char escaped = text[at++];
        switch (escaped) {
        case 'n':
            value += '\n';
            break;
        case 't':
            value += '\t';
            break;
        case 'r':
            value += '\r';
            break;
        case 'b':
            value += '\b';
            break;
        case 'f':
            value += '\f';
            break;
        case 'v':
            value += '\v';
            break;
        case 'u':
        case 'U': {
            const std::size_t digits = escaped == 'u' ? 4 : 8;
            // Checked before substr, which would quietly return fewer digits at the end of the
            // text.
            if (at + digits > text.size())
                return std::nullopt;
            const std::string hex = text.substr(at, digits);
            // std::stoul alone would accept a sign, leading spaces or a 0x prefix, stop early at a
            // stray character, and throw when it finds no digits.
            if (hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return std::nullopt;
            appendUtf8(value, std::stoul(hex, nullptr, 16));
            at += digits;
            break;
        }
        // Any other escaped character stands for itself, which covers the backslash and both
        // quotes.
        default:
            value += escaped;
        }
    }
    // The text ran out before the closing quote.
    return std::nullopt;
}

} // namespace

std::string gsettingsString(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        switch (c) {
        case '\\':
            quoted += "\\\\";
            break;
        case '\'':
            quoted += "\\'";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
                quoted += escape;
            } else {
                quoted += c;
            }
        }
    }
    return quoted + "'";
}

std::string gsettingsStringList(const std::vector<std::string>& items)
{
    if (items.empty())
        return "@as []";
    std::string list = "[";
    for (const auto& item : items) {
        // Anything beyond the opening bracket means an item came before; even an empty item adds
        // its two quotes, so the test holds for it too.
        if (list.size() > 1)
            list += ", ";
        list += gsettingsString(item);
    }
    return list + "]";
}

std::optional<std::vector<std::string>> parseGsettingsStringList(const std::string& text)
{
    std::size_t at = 0;
    skipSpace(text, at);
    // The type prefix is optional: it is what an empty list carries, as in "@as []", while ['a']
    // has none.
    if (text.compare(at, 3, "@as") == 0) {
        at += 3;
        skipSpace(text, at);
    }
    if (at >= text.size() || text[at++] != '[')
        return std::nullopt;
    std::vector<std::string> items;
    skipSpace(text, at);
    // The empty list is settled here so that the loop can demand an item after the bracket and
    // after each comma; ['a',] is therefore refused.
    if (at < text.size() && text[at] == ']') {
        ++at;
    } else {
        while (true) {
            skipSpace(text, at);
            auto item = parseString(text, at);
            if (!item)
                return std::nullopt;
            items.push_back(std::move(*item));
            skipSpace(text, at);
            if (at >= text.size())
                return std::nullopt;
            const char next = text[at++];
            if (next == ']')
                break;
            if (next != ',')
                return std::nullopt;
        }
    }
    skipSpace(text, at);
    // Trailing space, such as the newline ending a tool's output, is allowed; anything else after
    // the bracket rejects the list.
    if (at != text.size())
        return std::nullopt;
    return items;
}

} // namespace wordlark::gnome
