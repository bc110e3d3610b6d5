#include "kwin_grant_entry_store.h"

#include "user_directories.h"
#include "user_files.h"

#include <fstream>
#include <sstream>

namespace wordlark::wayland {

namespace {

// The program as one argument of Exec: bare when nothing in it is special,
// else quoted, with the characters the desktop entry rules reserve inside
// quotes escaped; then every backslash doubled, as a string value wants.
std::string execArgument(const std::string& path)
{
    const bool plain = path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789/._+-,") == std::string::npos;
    std::string quoted = plain ? path : "\"";
    if (!plain) {
        for (const char character : path) {
            if (character == '"' || character == '`' || character == '$' || character == '\\')
                quoted += '\\';
            quoted += character;
        }
        quoted += '"';
    }
    std::string escaped;
    for (const char character : quoted) {
        if (character == '\\')
            escaped += '\\';
        // A % starts a field code.
        escaped += character == '%' ? std::string("%%") : std::string(1, character);
    }
    return escaped;
}

} // namespace

std::filesystem::path KwinGrantEntryStore::entryFile()
{
    return UserDirectories::dataHome() / "applications" / "wordlark-fake-input.desktop";
}

std::string KwinGrantEntryStore::entryText(const std::filesystem::path& program)
{
    const std::string path = program.string();
    if (!program.is_absolute() || path.find_first_of("\n\r") != std::string::npos)
        return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Wordlark (typing permission)\n"
           "Exec=" +
           execArgument(path) +
           "\n"
           "NoDisplay=true\n"
           "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
}

std::string KwinGrantEntryStore::write(const std::filesystem::path& program) const
{
    const std::string text = entryText(program);
    if (text.empty())
        return "the program's path cannot be named in a launcher entry";
    const auto file = entryFile();
    std::ifstream current(file);
    std::stringstream content;
    content << current.rdbuf();
    if (current && content.str() == text)
        return {};
    if (const auto error = UserFiles::createFolder(file.parent_path()))
        return "cannot create " + file.parent_path().string() + ": " + error.message();
    if (const auto error = UserFiles::replaceFile(file, text))
        return "cannot write " + file.string() + ": " + error.message();
    return {};
}

} // namespace wordlark::wayland
