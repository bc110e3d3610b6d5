/*
 * Writes the argument in two passes: the first quotes and escapes it for the command line, the
 * second escapes that result as a string value. The order matters, because the second pass must
 * also double the backslashes the first one added.
 */
#include "desktop_entry_exec.h"

#include "unicode_text.h"

#include <algorithm>

namespace wordlark::DesktopEntryExec {

namespace {

// The rules' reserved characters, and a carriage return, which Qt's command
// line splitting (KWin's) takes for a blank.
constexpr std::string_view reserved = " \t\n\r\"'\\><~|&;$*?#()`";
// Characters that keep their meaning inside double quotes.
constexpr std::string_view escapedInQuotes = "\"`$\\";

bool isControl(char c)
{
    // Where char is signed, the bytes of non-ASCII characters are negative and would pass as
    // control characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

} // namespace

std::optional<std::string> argument(std::string_view text)
{
    if (!isValidUtf8(text) || std::any_of(text.begin(), text.end(), [](char c) {
            return isControl(c) && c != '\t' && c != '\n' && c != '\r';
        }))
        return std::nullopt;
    // Empty text needs the quotes too, or the argument would vanish.
    const bool quoted = text.empty() || text.find_first_of(reserved) != std::string_view::npos;
    std::string exec = quoted ? "\"" : "";
    for (const char c : text) {
        if (quoted && escapedInQuotes.find(c) != std::string_view::npos)
            exec += '\\';
        exec += c == '%' ? std::string("%%") : std::string(1, c);
    }
    if (quoted)
        exec += '"';

    std::string value;
    for (const char c : exec) {
        switch (c) {
        // For example, a$b leaves the first pass as "a\$b" and ends as "a\\$b".
        case '\\':
            value += "\\\\";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

} // namespace wordlark::DesktopEntryExec
