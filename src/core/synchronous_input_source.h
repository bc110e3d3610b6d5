#pragma once

#include "input_source_port.h"

namespace wordlark {

// Input sources whose state is at hand (the display server's keyboard
// groups, a compositor's layouts): read through four questions answered at
// once, the sources handed over inside readSources().
class SynchronousInputSource : public InputSourcePort {
public:
    Subscription readSources(SourcesHandler done) override;

    virtual std::optional<SourceId> currentSource() = 0;
    // The enabled sources in the platform's order.
    virtual std::vector<SourceId> enabledSources() = 0;
    virtual bool isAsciiCapable(const SourceId& source) = 0;
    virtual bool isSelectCapable(const SourceId& source) = 0;
};

} // namespace wordlark
