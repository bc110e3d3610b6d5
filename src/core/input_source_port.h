#pragma once

#include "port.h"

#include <optional>
#include <string>
#include <vector>

namespace wordlark {

// Keyboard input sources; on X11 the groups of the current keymap. A source id
// is opaque to callers and stays valid only as long as the platform says so:
// select() ignores an id that names no source any more.
class InputSourcePort : public Port {
public:
    using SourceId = std::string;

    virtual std::optional<SourceId> currentSource() = 0;
    // The enabled sources in the platform's order.
    virtual std::vector<SourceId> enabledSources() = 0;
    virtual bool isAsciiCapable(const SourceId& source) = 0;
    virtual bool isSelectCapable(const SourceId& source) = 0;
    virtual void select(const SourceId& source) = 0;
    // Why input sources cannot be switched here, as a sentence for the
    // settings; empty where they can.
    virtual std::string unavailableReason() { return {}; }
};

} // namespace wordlark
