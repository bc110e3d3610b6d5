/*
 * Keeps one connection to the compositor and binds the globals the ports use. connect() opens it
 * and makes a first round trip, during which the registry listener passes each announced global to
 * bindGlobal(). After startReading() a notifier on the connection's descriptor drives
 * readEvents(), which dispatches events and sends what their handlers asked for. A fatal error on
 * any of these paths sets m_broken, after which flush() and roundtrip() do nothing more.
 */
#include "wayland_display.h"

#include "fake-input-client-protocol.h"
#include "log_categories.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <wayland-client.h>

namespace wordlark::wayland {

namespace {

// The newest versions whose requests and events the ports know.
constexpr std::uint32_t seatVersion = 1;
constexpr std::uint32_t toplevelManagerVersion = 3;
constexpr std::uint32_t virtualKeyboardManagerVersion = 1;
constexpr std::uint32_t dataControlManagerVersion = 1;
// Version 4 added keyboard keys.
constexpr std::uint32_t fakeInputVersion = 4;

} // namespace

void WaylandDisplay::DisplayDeleter::operator()(wl_display* display) const
{
    wl_display_disconnect(display);
}

void WaylandDisplay::RegistryDeleter::operator()(wl_registry* registry) const
{
    wl_registry_destroy(registry);
}

void WaylandDisplay::SeatDeleter::operator()(wl_seat* seat) const
{
    wl_seat_destroy(seat);
}

void WaylandDisplay::ToplevelManagerDeleter::operator()(
    zwlr_foreign_toplevel_manager_v1* manager) const
{
    // Tells the compositor to stop; the handles it still sends are destroyed
    // by their owner.
    zwlr_foreign_toplevel_manager_v1_stop(manager);
    // Destroyed last, as the stop request needs a live proxy.
    zwlr_foreign_toplevel_manager_v1_destroy(manager);
}

void WaylandDisplay::VirtualKeyboardManagerDeleter::operator()(
    zwp_virtual_keyboard_manager_v1* manager) const
{
    zwp_virtual_keyboard_manager_v1_destroy(manager);
}

void WaylandDisplay::DataControlManagerDeleter::operator()(
    zwlr_data_control_manager_v1* manager) const
{
    zwlr_data_control_manager_v1_destroy(manager);
}

void WaylandDisplay::FakeInputDeleter::operator()(org_kde_kwin_fake_input* fakeInput) const
{
    org_kde_kwin_fake_input_destroy(fakeInput);
}

std::unique_ptr<WaylandDisplay> WaylandDisplay::connect()
{
    // Null lets libwayland take the display's name from the environment.
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr)
        return nullptr;
    // Owned before the round trip, so a failure there also closes the connection.
    auto connection = std::unique_ptr<WaylandDisplay>(new WaylandDisplay(display));
    // The globals arrive in the first round trip.
    if (!connection->roundtrip())
        return nullptr;
    return connection;
}

WaylandDisplay::WaylandDisplay(wl_display* display) : m_display(display)
{
    // Static because libwayland keeps the pointer, not a copy. The empty global_remove is needed,
    // as every event needs a handler; a global that goes away therefore stays in m_globals and its
    // proxy stays bound.
    static const wl_registry_listener registryListener = {
        .global =
            [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
                static_cast<WaylandDisplay*>(data)->bindGlobal(registry, name, interface, version);
            },
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };
    m_registry.reset(wl_display_get_registry(display));
    // The listener gets this object's address, so the object must stay where it is. No callback
    // runs here; they come with the dispatching in roundtrip().
    wl_registry_add_listener(m_registry.get(), &registryListener, this);
}

void WaylandDisplay::startReading()
{
    m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display.get()),
                                                   QSocketNotifier::Read);
    // The notifier is also the context object, so the connection ends together with it.
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readEvents(); });
}

WaylandDisplay::~WaylandDisplay() = default;

// Only the first global of each kind is bound; a second seat, say, is recorded and otherwise
// ignored. Fake input below version 4 is not bound at all, which leaves fakeInput() null.
void WaylandDisplay::bindGlobal(wl_registry* registry, std::uint32_t name,
                                const std::string& interface, std::uint32_t version)
{
    // Binds at the lower of the offered and the known version, since asking for more than is
    // offered is a protocol error. A toplevel manager offered at 2 is bound at 2, one offered at 5
    // at 3.
    const auto bind = [&](const wl_interface* wanted, std::uint32_t known) {
        return wl_registry_bind(registry, name, wanted, std::min(version, known));
    };
    // Recorded before any test, so globals that are not bound here are listed too.
    m_globals.add(interface, version);
    if (interface == wl_seat_interface.name && !m_seat)
        m_seat.reset(static_cast<wl_seat*>(bind(&wl_seat_interface, seatVersion)));
    else if (interface == zwlr_foreign_toplevel_manager_v1_interface.name && !m_toplevelManager)
        m_toplevelManager.reset(static_cast<zwlr_foreign_toplevel_manager_v1*>(
            bind(&zwlr_foreign_toplevel_manager_v1_interface, toplevelManagerVersion)));
    else if (interface == zwp_virtual_keyboard_manager_v1_interface.name &&
             !m_virtualKeyboardManager)
        m_virtualKeyboardManager.reset(static_cast<zwp_virtual_keyboard_manager_v1*>(
            bind(&zwp_virtual_keyboard_manager_v1_interface, virtualKeyboardManagerVersion)));
    else if (interface == zwlr_data_control_manager_v1_interface.name && !m_dataControlManager)
        m_dataControlManager.reset(static_cast<zwlr_data_control_manager_v1*>(
            bind(&zwlr_data_control_manager_v1_interface, dataControlManagerVersion)));
    else if (interface == org_kde_kwin_fake_input_interface.name && !m_fakeInput &&
             version >= fakeInputVersion)
        m_fakeInput.reset(static_cast<org_kde_kwin_fake_input*>(
            bind(&org_kde_kwin_fake_input_interface, fakeInputVersion)));
}

void WaylandDisplay::flush()
{
    if (m_broken)
        return;
    // A full socket (EAGAIN) is sent on with the next flush; anything else
    // means the compositor is gone.
    if (wl_display_flush(m_display.get()) < 0 && errno != EAGAIN)
        reportBrokenConnection();
}

// Handlers of any event that arrives meanwhile run inside this call, so callers must be ready for
// their effects.
bool WaylandDisplay::roundtrip()
{
    if (m_broken)
        return false;
    if (wl_display_roundtrip(m_display.get()) < 0) {
        reportBrokenConnection();
        return false;
    }
    return true;
}

void WaylandDisplay::readEvents()
{
    wl_display* display = m_display.get();
    // Events already queued (read by a round trip) are handled first, as
    // libwayland requires before reading more.
    while (wl_display_prepare_read(display) != 0) {
        // prepare_read refuses while events are queued; each pass empties the queue and tries
        // again. Once it succeeds, a read must follow, and read_events ends that claim even when
        // it fails.
        if (wl_display_dispatch_pending(display) < 0) {
            reportBrokenConnection();
            return;
        }
    }
    // Reading only queues the events; dispatch_pending then runs their handlers.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
        reportBrokenConnection();
        return;
    }
    // Requests made by the handlers would otherwise wait in the buffer for a later flush.
    flush();
}

void WaylandDisplay::reportBrokenConnection()
{
    if (m_broken)
        return;
    // Never reset: the loss is logged once and this object does not connect again.
    m_broken = true;
    // A descriptor whose peer has gone stays readable and would wake the event loop without end.
    // There is no notifier before startReading().
    if (m_notifier)
        m_notifier->setEnabled(false);
    logFailure(lcWayland, std::string("wayland connection lost: ") +
                              std::strerror(wl_display_get_error(m_display.get())));
}

} // namespace wordlark::wayland
