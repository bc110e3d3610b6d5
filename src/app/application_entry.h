#pragma once

// The resident Wordlark, the Qt application, lives in a private shared
// library beside the program: bin/wordlark (launcher_main.cpp) loads it into
// its own process only when no running Wordlark took the command, so that a
// command handed over never loads Qt, and the running Wordlark is still the
// program bin/wordlark itself.
extern "C" {

// The application's main(), with the program's arguments; returns the exit
// status.
__attribute__((visibility("default"))) int wordlarkApplicationMain(int argc, char** argv);
}

namespace wordlark {

using ApplicationEntry = int (*)(int, char**);
// The name the launcher looks the entry up by.
inline constexpr const char* applicationEntryName = "wordlarkApplicationMain";

} // namespace wordlark
