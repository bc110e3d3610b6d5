#include "kwin_grant_entry_store.h"

#include "desktop_entry_exec.h"
#include "user_directories.h"
#include "user_files.h"

#include <fstream>
#include <sstream>
#include <string_view>

namespace wordlark::wayland {

namespace {

// KWin finds the entry by splitting Exec as Qt splits a command line
// (QProcess::splitCommand): double quotes group, but the escapes the desktop
// entry rules ask for inside them (\", \`, \$, \\) and a doubled % stay as
// they are. A path with one of these characters is read one way by KWin and
// another by launchers, so no entry can name it for both.
constexpr std::string_view readDifferentlyByKwin = "\"`$\\%";

} // namespace

std::filesystem::path KwinGrantEntryStore::entryFile()
{
    return UserDirectories::dataHome() / "applications" / "wordlark-fake-input.desktop";
}

std::string KwinGrantEntryStore::entryText(const std::filesystem::path& program)
{
    const std::string path = program.string();
    if (!program.is_absolute() || path.find_first_of(readDifferentlyByKwin) != std::string::npos)
        return {};
    const auto exec = DesktopEntryExec::argument(path);
    if (!exec)
        return {};
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Wordlark (typing permission)\n"
           "Exec=" +
           *exec +
           "\n"
           "NoDisplay=true\n"
           "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n";
}

std::string KwinGrantEntryStore::write(const std::filesystem::path& program) const
{
    const std::string text = entryText(program);
    if (text.empty())
        return "a launcher entry cannot name the program's path for KWin: it has to be "
               "absolute, valid UTF-8 and free of \", `, $, \\, % and of control characters "
               "other than tabs and line breaks";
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
