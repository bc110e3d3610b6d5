/*
 * Helpers for timing a target window by its log of name and time pairs: one scans the log, another
 * polls a condition.
 */
#include "target_events.h"

#include <fstream>
#include <thread>

namespace wordlark::bench {

long long nanoseconds(Clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

std::optional<long long> eventAfter(const std::filesystem::path& events, const std::string& kind,
                                    long long after)
{
    // Opened afresh on each call, so a repeated call sees entries added since; a file that cannot
    // be opened gives none.
    std::ifstream in(events);
    std::string name;
    long long time = 0;
    while (in >> name >> time)
        if (name == kind && time > after)
            return time;
    return std::nullopt;
}

bool waitFor(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

} // namespace wordlark::bench
