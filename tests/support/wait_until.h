#pragma once

#include <chrono>
#include <functional>

namespace wordlark::test {

// Polls the condition (without an event loop) until it holds or the time is
// up; returns whether it holds.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace wordlark::test
