#pragma once

#include "port.h"
#include "subscription.h"

#include <functional>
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

    struct Source {
        SourceId id;
        bool asciiCapable = false;
        bool selectCapable = true;

        bool operator==(const Source&) const = default;
    };
    struct Sources {
        // None when there is nothing to go back to (or no answer came).
        std::optional<SourceId> current;
        // The enabled sources in the platform's order.
        std::vector<Source> enabled;

        bool operator==(const Sources&) const = default;
    };
    using SourcesHandler = std::function<void(const Sources&)>;

    // Calls back on the main thread with the sources as they are now: inside
    // the call where the answer is at hand, later where an input method
    // framework has to be asked (never waiting for it; one that does not
    // answer within a bound gives none current). Nothing once the
    // subscription has ended.
    [[nodiscard]] virtual Subscription readSources(SourcesHandler done) = 0;
    // Never waits for the switch.
    virtual void select(const SourceId& source) = 0;
    // Why input sources cannot be switched here, as a sentence for the
    // settings; empty where they can.
    virtual std::string unavailableReason() { return {}; }
};

} // namespace wordlark
