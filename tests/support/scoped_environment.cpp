/*
 * Changes one environment variable for an object's lifetime; objects for the same variable must
 * end in reverse order of creation for the first value to return.
 */
#include "scoped_environment.h"

#include <cstdlib>

namespace wordlark::test {

namespace {

void apply(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : m_name(std::move(name))
{
    // Copied before the change, as setenv may invalidate getenv's pointer. A variable set but
    // empty counts as a value, and is not unset later.
    if (const char* previous = std::getenv(m_name.c_str()))
        m_previous = previous;
    apply(m_name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    apply(m_name, m_previous);
}

} // namespace wordlark::test
