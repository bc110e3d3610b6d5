#pragma once

#include "in_memory_preferences.h"
#include "platform.h"

namespace wordlark::test {

// The platform layers tell their failures to Wordlark's log. A suite's main()
// holds one of these so that the log is there, and off, in every test that
// does not install preferences of its own (which then decide).
class LogOffPlatform {
public:
    LogOffPlatform() = default;
    LogOffPlatform(const LogOffPlatform&) = delete;
    LogOffPlatform& operator=(const LogOffPlatform&) = delete;

private:
    InMemoryPreferences m_preferences;
    Platform::Installation m_installation{{.preferences = &m_preferences}};
};

} // namespace wordlark::test
