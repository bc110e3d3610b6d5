#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace wordlark::test {

using Lines = std::vector<std::string>;

// Whether `expected` occurs in `lines` in this order (other lines may come
// between).
inline bool inOrder(const Lines& lines, const Lines& expected)
{
    auto next = lines.begin();
    for (const auto& line : expected) {
        next = std::find(next, lines.end(), line);
        if (next == lines.end())
            return false;
        ++next;
    }
    return true;
}

// One line each, indented, for a failure's message.
inline std::string joined(const Lines& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += "  " + line + "\n";
    return text;
}

} // namespace wordlark::test
