#pragma once

#include "child_process.h"
#include "scoped_environment.h"
#include "temporary_folder.h"

#include <memory>
#include <string>

namespace wordlark::test {

// A session bus of the test's own; DBUS_SESSION_BUS_ADDRESS names it while
// the object lives, for every program the test starts. It only routes
// messages: no service directories, so a question to a name nobody owns
// starts nothing. The daemon ends with the object, and with this process when
// that is killed outright; it keeps none of the descriptors this process
// inherited (ctest's runner may hold the build lock on one).
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    const std::string& address() const { return m_address; }
    pid_t pid() const { return m_daemon->pid(); }

private:
    TemporaryFolder m_folder;
    std::string m_address;
    std::unique_ptr<ChildProcess> m_daemon;
    std::unique_ptr<ScopedEnvironment> m_environment;
};

// Marks every descriptor above standard error that this process holds now
// close-on-exec, so that the programs it starts (daemons that might outlive
// it) do not hold what it inherited.
void keepInheritedDescriptorsFromChildren();

} // namespace wordlark::test
