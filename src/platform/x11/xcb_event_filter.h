#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <xcb/xcb.h>

namespace wordlark::x11 {

// Shows every event that arrives on Qt's xcb connection to a handler, on the
// GUI thread, before Qt handles it. Installed for the object's lifetime. An
// event the handler takes (returns true for) goes no further.
class XcbEventFilter final : public QAbstractNativeEventFilter {
public:
    using Handler = std::function<bool(const xcb_generic_event_t&)>;

    explicit XcbEventFilter(Handler handler);
    ~XcbEventFilter() override;
    XcbEventFilter(const XcbEventFilter&) = delete;
    XcbEventFilter& operator=(const XcbEventFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    Handler m_handler;
};

} // namespace wordlark::x11
