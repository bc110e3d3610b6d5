#pragma once

#include "child_process.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace wordlark::test {

// Runs the Qt event loop until the condition holds or the time is up;
// returns whether it holds.
bool spinUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the Qt event loop for a while, for a test that shows that something
// does not happen.
void spinFor(std::chrono::milliseconds duration);

// Runs a program to its end while the Qt event loop keeps running, so that
// this process can serve its clipboard to it meanwhile.
CommandResult runServing(const std::vector<std::string>& argv);

} // namespace wordlark::test
