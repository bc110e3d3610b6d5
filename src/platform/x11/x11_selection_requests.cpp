/*
 * Notes the requestor of each SelectionRequest and lets every event pass on. The value is not
 * cleared after serving; it stays until the next request.
 */
#include "x11_selection_requests.h"

#include "x11_display.h"

namespace wordlark::x11 {

X11SelectionRequests::X11SelectionRequests(X11Display& display)
    : m_events(display.subscribeEvents([this](const xcb_generic_event_t& event) {
          if ((event.response_type & 0x7f) == XCB_SELECTION_REQUEST) {
              const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
              m_requestor = request.requestor;
          }
          return false; // Qt serves it
      }))
{
}

} // namespace wordlark::x11
