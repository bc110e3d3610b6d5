#pragma once

#include "target_application.h"

#include <ostream>

namespace wordlark {

// Readable failure messages for GoogleTest.
inline void PrintTo(const TargetApplication& application, std::ostream* out)
{
    *out << "{window " << application.windowId << ", pid " << application.processId << ", class "
         << application.windowClass.value_or("(none)") << "}";
}

} // namespace wordlark
