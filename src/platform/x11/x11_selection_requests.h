#pragma once

#include "subscription.h"

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

namespace wordlark::x11 {

class X11Display;

// Who is asking for a selection Wordlark owns: the requestor of the latest
// SelectionRequest, seen before Qt serves it. Qt serves each request while
// its event is dispatched, so during that time this names the reader.
class X11SelectionRequests {
public:
    explicit X11SelectionRequests(X11Display& display);

    std::optional<std::uint64_t> currentRequestor() const { return m_requestor; }

private:
    std::optional<std::uint64_t> m_requestor;
    Subscription m_events;
};

} // namespace wordlark::x11
