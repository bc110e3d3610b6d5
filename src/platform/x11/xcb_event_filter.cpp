/*
 * Ties a handler to Qt's native event stream, registering on construction and unregistering on
 * destruction.
 */
#include "xcb_event_filter.h"

#include <QCoreApplication>

namespace wordlark::x11 {

XcbEventFilter::XcbEventFilter(Handler handler) : m_handler(std::move(handler))
{
    if (auto* application = QCoreApplication::instance())
        application->installNativeEventFilter(this);
}

XcbEventFilter::~XcbEventFilter()
{
    if (auto* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool XcbEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // The cast holds only for events Qt labels as xcb's, so the handler is reached last.
    return message != nullptr && eventType == "xcb_generic_event_t" &&
           m_handler(*static_cast<const xcb_generic_event_t*>(message));
}

} // namespace wordlark::x11
