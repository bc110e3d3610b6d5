#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// One field of a line on the instance socket, where fields are separated by
// single spaces: any bytes, with those that are not printable ASCII, the
// space and "%" written as "%" and two hexadecimal digits (UTF-8's bytes
// each on their own). The escaped text is never empty for a non-empty field.
std::string escapedField(std::string_view bytes);

// The bytes an escaped field stands for; none when the text holds a byte an
// escaped field never does or a "%" without two hexadecimal digits.
std::optional<std::string> unescapedField(std::string_view text);

} // namespace wordlark
