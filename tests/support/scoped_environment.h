#pragma once

#include <optional>
#include <string>

namespace wordlark::test {

// Sets (or, with none, unsets) an environment variable and puts the old
// value back when the object goes.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace wordlark::test
