/*
 * Picks out of a process's memory map in /proc the files whose paths mark them as parts of the
 * OpenGL stack.
 */
#include "opengl_mappings.h"

#include <fstream>

namespace wordlark::test {

std::set<std::string> openGlMappings(pid_t pid)
{
    // If the map cannot be opened, say because the process has ended, the result is an empty set,
    // just as when nothing matches.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    // A set, because a library is usually mapped in several segments, each with a line of its own.
    std::set<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        // The fields before the path hold no slash, so the first one starts it; anonymous mappings
        // have none.
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string file = line.substr(slash);
        for (const char* mark :
             {"/libEGL_mesa", "/dri/", "/libLLVM", "/libgbm", "wayland-egl", "WaylandEgl"})
            if (file.find(mark) != std::string::npos)
                found.insert(file);
    }
    return found;
}

std::string listedMappings(const std::set<std::string>& files)
{
    std::string text;
    for (const auto& file : files)
        text += "\n  " + file;
    return text.empty() ? " none" : text;
}

} // namespace wordlark::test
