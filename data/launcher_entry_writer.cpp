// Writes the installed launcher entry from its template: every @program@
// becomes the program's path as one Exec argument, written by the desktop
// entry rules. `cmake --install` runs it, once the prefix is known.
//
//   wordlark_launcher_entry <template> <entry> <program>

#include "desktop_entry_exec.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: wordlark_launcher_entry <template> <entry> <program>\n", stderr);
        return 2;
    }
    const std::string program = argv[3];
    const auto exec = wordlark::DesktopEntryExec::argument(program);
    if (!exec) {
        std::fprintf(stderr,
                     "a launcher entry cannot name %s: a desktop entry carries no control "
                     "characters but tab and line breaks, and only UTF-8\n",
                     program.c_str());
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::string text = content.str();
    constexpr std::string_view placeholder = "@program@";
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + exec->size()))
        text.replace(at, placeholder.size(), *exec);
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
