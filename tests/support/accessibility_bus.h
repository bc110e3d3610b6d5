#pragma once

#include "child_process.h"
#include "scoped_environment.h"

#include <memory>
#include <string>

namespace wordlark::test {

// The accessibility bus (AT-SPI) on the test's session bus, as a GNOME
// session runs it: at-spi-bus-launcher owns org.a11y.Bus and starts the bus,
// whose registry starts when first asked for. The constructor returns once
// org.a11y.Bus hands out the bus's address. While the object lives, GTK
// programs the test starts join the bus (NO_AT_BRIDGE unset). The launcher,
// and the bus with it, end with the object, and with this process when that
// is killed outright.
class AccessibilityBus {
public:
    AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    const std::string& address() const { return m_address; }

private:
    std::unique_ptr<ChildProcess> m_launcher;
    ScopedEnvironment m_bridge{"NO_AT_BRIDGE", std::nullopt};
    std::string m_address;
};

} // namespace wordlark::test
