#include "port_kit.h"

#include <cstdio>
#include <cstdlib>

namespace wordlark {

PortKit::~PortKit()
{
    // Newest first: each object may use those made before it.
    m_shared.clear();
    while (!m_objects.empty())
        m_objects.pop_back();
}

bool PortKit::isComplete() const
{
    return ports.workspace && ports.keystroke && ports.accessibility && ports.layouts &&
           ports.hotKey && ports.keyMonitor && ports.clipboardSnapshot;
}

void PortKit::missing(const char* type)
{
    std::fprintf(stderr, "wordlark: a port needs a %s that no back-end shared\n", type);
    std::abort();
}

} // namespace wordlark
