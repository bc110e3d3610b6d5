#pragma once

#include <string>
#include <string_view>

namespace wordlark {

// Removes Unicode white space and line breaks (space separators, line and
// paragraph separators, U+0009..U+000D and U+0085) from both ends of a UTF-8
// text; nothing inside it changes.
std::string trimmedKeyword(std::string_view text);

} // namespace wordlark
