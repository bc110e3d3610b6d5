#include "x11_accessibility.h"

#include <xcb/xtest.h>

namespace wordlark::x11 {

X11Accessibility::X11Accessibility(xcb_connection_t* connection) : m_connection(connection) {}

bool X11Accessibility::isTrusted(bool)
{
    if (m_connection == nullptr)
        return false;
    // Asked of the server once per connection; xcb keeps the answer.
    const auto* extension = xcb_get_extension_data(m_connection, &xcb_test_id);
    return extension != nullptr && extension->present != 0;
}

} // namespace wordlark::x11
