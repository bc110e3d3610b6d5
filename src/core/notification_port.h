#pragma once

#include "port.h"

#include <string>

namespace wordlark {

// Tells the user something while none of Wordlark's windows is on screen: a
// desktop notification. Returns at once; a desktop that shows none loses it.
class NotificationPort : public Port {
public:
    virtual void notify(const std::string& summary, const std::string& body) = 0;
};

} // namespace wordlark
