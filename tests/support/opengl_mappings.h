#pragma once

#include <set>
#include <string>
#include <sys/types.h>

namespace wordlark::test {

// The files of OpenGL's that a process has mapped: Mesa's EGL, its drivers
// and their LLVM, GBM, and Qt's EGL buffer integration.
std::set<std::string> openGlMappings(pid_t pid);

// The files one to a line, or " none".
std::string listedMappings(const std::set<std::string>& files);

} // namespace wordlark::test
