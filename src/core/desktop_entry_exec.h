#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wordlark::DesktopEntryExec {

// One argument of a desktop entry's Exec key, as it is written in the file,
// by the desktop entry rules that launchers (GLib's, KDE's) read it with:
// quoted in double quotes when it holds a reserved character (space, tab,
// line break, quotes, backslash, $, backtick, < > ~ | & ; * ? # ( )), with
// ", `, $ and \ escaped inside the quotes; every % doubled, so that no field
// code is read into it; then, as the key is a string, every backslash
// doubled and tab, line feed and carriage return written as \t, \n and \r.
// None for text those rules cannot carry: other control characters, or
// bytes that are not UTF-8.
std::optional<std::string> argument(std::string_view text);

} // namespace wordlark::DesktopEntryExec
