/*
 * Starts the bus launcher as a child process, waits for its name on the session bus, then asks it
 * for the bus address.
 */
#include "accessibility_bus.h"

#include <stdexcept>

namespace wordlark::test {

AccessibilityBus::AccessibilityBus()
    : m_launcher(std::make_unique<ChildProcess>(
          std::vector<std::string>{"setpriv", "--pdeathsig", "TERM", "--",
                                   "/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}))
{
    if (runCommand({"gdbus", "wait", "--session", "--timeout", "10", "org.a11y.Bus"}).exitCode != 0)
        throw std::runtime_error("at-spi-bus-launcher did not take org.a11y.Bus");
    // ('unix:path=...,guid=...',)
    const std::string reply =
        runCommand({"gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                    "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"})
            .output;
    const auto start = reply.find('\'');
    const auto end = reply.rfind('\'');
    // The outermost quotes bound the address. ('unix:path=/a',) has them at 1 and 14, which leaves
    // 12 characters from 2 on; an empty ('',) has them at 1 and 2 and is refused.
    if (start == std::string::npos || end <= start + 1)
        throw std::runtime_error("org.a11y.Bus gave no address: " + reply);
    m_address = reply.substr(start + 1, end - start - 1);
}

} // namespace wordlark::test
