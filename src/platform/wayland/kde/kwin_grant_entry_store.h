#pragma once

#include <filesystem>
#include <string>

namespace wordlark::wayland {

// The launcher entry in the user's own applications folder that asks KWin to
// offer its fake input to a program that no installed entry names (a build
// run from its folder): KWin grants it to the binary at the exact path the
// entry's Exec gives, and reads the entries when it starts. One entry, named
// for this purpose, so a second build replaces the first instead of piling up.
class KwinGrantEntryStore {
public:
    // $XDG_DATA_HOME/applications/wordlark-fake-input.desktop, read anew.
    static std::filesystem::path entryFile();

    // The entry text for the program, its path written by the desktop entry
    // rules; empty for a path that KWin would read otherwise than they do or
    // that they cannot carry (see write), or a relative one.
    static std::string entryText(const std::filesystem::path& program);

    // Writes the entry for the program unless it names it already; an empty
    // text or the reason it could not be written.
    std::string write(const std::filesystem::path& program) const;
};

} // namespace wordlark::wayland
