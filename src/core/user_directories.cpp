#include "user_directories.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace wordlark::UserDirectories {

namespace {

std::filesystem::path passwordDatabaseHome()
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 1024);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0')
            return {};
        return found->pw_dir;
    }
}

// The XDG rules: a base directory variable counts only when it holds an
// absolute path; otherwise the default below the home directory applies.
std::filesystem::path baseDirectory(const char* variable, const char* defaultBelowHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/')
        return value;
    return home() / defaultBelowHome;
}

} // namespace

std::filesystem::path home()
{
    const char* value = std::getenv("HOME");
    if (value != nullptr && *value != '\0')
        return value;
    std::filesystem::path fromDatabase = passwordDatabaseHome();
    // Like Qt and GLib, fall back to the root rather than to the current directory.
    return fromDatabase.empty() ? std::filesystem::path("/") : fromDatabase;
}

std::filesystem::path configHome()
{
    return baseDirectory("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path stateHome()
{
    return baseDirectory("XDG_STATE_HOME", ".local/state");
}

std::filesystem::path dataHome()
{
    return baseDirectory("XDG_DATA_HOME", ".local/share");
}

} // namespace wordlark::UserDirectories
