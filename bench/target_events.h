#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace wordlark::bench {

using Clock = std::chrono::steady_clock;

// A moment as the target windows stamp their events: the monotonic clock
// this process shares with them, in nanoseconds.
long long nanoseconds(Clock::time_point time);
// The first event of a kind ("key", "text") the target logged after the
// moment.
std::optional<long long> eventAfter(const std::filesystem::path& events, const std::string& kind,
                                    long long after);
// Looks every 200 µs until the condition holds; false once five seconds
// have passed without.
bool waitFor(const std::function<bool()>& condition);

} // namespace wordlark::bench
