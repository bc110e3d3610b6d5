#pragma once

#include <optional>
#include <string>
#include <vector>

namespace wordlark::gnome {

// Values as the gsettings tool reads and prints them (GVariant's text
// format), for the string and string-list keys Wordlark writes.

// 'text', with backslashes, quotes and control characters escaped: a value
// that itself looks like GVariant text stays the plain string it is.
std::string gsettingsString(const std::string& text);
// ['a', 'b'], or @as [] when empty (a bare [] has no type).
std::string gsettingsStringList(const std::vector<std::string>& items);
// A list as gsettings prints one; none for anything else, so that a value
// that cannot be read is never written back changed.
std::optional<std::vector<std::string>> parseGsettingsStringList(const std::string& text);

} // namespace wordlark::gnome
