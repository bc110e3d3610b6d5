#pragma once

#include "port.h"

#include <string>

namespace wordlark {

// Hands a file to the application the desktop associates with it. Failures are
// the desktop's business; the caller learns nothing.
class FileOpenerPort : public Port {
public:
    virtual void open(const std::string& path) = 0;
};

} // namespace wordlark
