#include "x11_hot_key.h"

#include "modifier_mapping.h"
#include "observer_list.h"
#include "virtual_key_map.h"
#include "x11_connection.h"
#include "x11_keymap.h"
#include "xcb_reply.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <map>
#include <vector>
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace wordlark::x11 {

namespace {

constexpr std::uint8_t sentEventBit = 0x80;
constexpr std::uint16_t modifierBits = 0xFF; // state bits above are buttons and group

// The event code of XKB's events on the connection; 0 without XKB.
std::uint8_t xkbEventCode(xcb_connection_t* connection)
{
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_xkb_id);
    return extension != nullptr && extension->present ? extension->first_event : 0;
}

} // namespace

class X11HotKey::Grabs final : public QAbstractNativeEventFilter {
public:
    Grabs() : m_x(X11Connection::fromQt())
    {
        if (m_x) {
            m_keymap.emplace(m_x->connection);
            m_xkbEvent = xkbEventCode(m_x->connection);
        }
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~Grabs() override
    {
        if (QCoreApplication::instance() == nullptr)
            return; // the connection has gone with the application
        QCoreApplication::instance()->removeNativeEventFilter(this);
        for (auto& entry : m_registrations)
            ungrab(entry.second);
    }

    Grabs(const Grabs&) = delete;
    Grabs& operator=(const Grabs&) = delete;

    ObserverList<>& handlers() { return m_handlers; }

    std::optional<HotKeyRef> add(std::uint32_t keyCode, std::uint32_t modifiers)
    {
        Registration registration;
        registration.keyCode = keyCode;
        registration.modifiers = modifiers;
        if (!grab(registration))
            return std::nullopt;
        const HotKeyRef ref = ++m_lastRef;
        m_registrations.emplace(ref, std::move(registration));
        return ref;
    }

    void remove(HotKeyRef ref)
    {
        const auto found = m_registrations.find(ref);
        if (found == m_registrations.end())
            return;
        Registration registration = std::move(found->second);
        m_registrations.erase(found);
        ungrab(registration);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (!m_x || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t type = event->response_type & ~sentEventBit;
        if (type == XCB_KEY_PRESS)
            return handlePress(*reinterpret_cast<const xcb_key_press_event_t*>(event));
        if (type == XCB_KEY_RELEASE)
            return handleRelease(*reinterpret_cast<const xcb_key_release_event_t*>(event));
        if (type == XCB_MAPPING_NOTIFY) {
            const auto* mapping = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
            if (mapping->request != XCB_MAPPING_POINTER)
                scheduleRenewal();
        } else if (m_xkbEvent != 0 && type == m_xkbEvent) {
            // Every XKB event carries its kind in the second byte.
            const auto* xkb = reinterpret_cast<const xcb_xkb_map_notify_event_t*>(event);
            if (xkb->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkb->xkbType == XCB_XKB_MAP_NOTIFY)
                scheduleRenewal();
        }
        return false; // the keymap and Qt follow keymap changes too
    }

private:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        // What is grabbed now: the key, its modifiers, and each lock
        // combination that was added to them.
        bool active = false;
        xcb_keycode_t keycode = 0;
        std::uint16_t xModifiers = 0;
        std::uint16_t lockMask = 0;
        std::vector<std::uint16_t> grabbedLocks;
        // Between a press and its release; repeats in between are not presses.
        bool down = false;
        std::optional<xcb_timestamp_t> lastRelease;
    };

    // Grabs every lock variant of the combination, or nothing at all.
    bool grab(Registration& registration)
    {
        registration.active = false;
        registration.down = false;
        registration.lastRelease.reset();
        registration.grabbedLocks.clear();
        if (!m_x || !m_keymap)
            return false;
        xcb_connection_t* connection = m_x->connection;
        const auto mapping = ModifierMapping::read(connection);
        if (!mapping)
            return false;
        const auto keycode = VirtualKeyMap(*m_keymap).keycode(registration.keyCode);
        const auto xModifiers = mapping->fromCarbon(registration.modifiers);
        if (!keycode || !xModifiers)
            return false;

        registration.keycode = *keycode;
        registration.xModifiers = *xModifiers;
        registration.lockMask = mapping->lockMask() & ~*xModifiers;
        std::vector<std::uint16_t> locks;
        std::vector<xcb_void_cookie_t> cookies;
        for (const std::uint16_t lock : mapping->lockCombinations()) {
            if (lock & *xModifiers)
                continue;
            locks.push_back(lock);
            // Not owner_events: presses come to the root window even when one
            // of our own windows has the focus, so they are told apart.
            cookies.push_back(xcb_grab_key_checked(connection, 0, m_x->root, *xModifiers | lock,
                                                   *keycode, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        }
        bool refused = false;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookies[i]));
            if (error)
                refused = true; // another client holds it (BadAccess)
            else
                registration.grabbedLocks.push_back(locks[i]);
        }
        registration.active = true;
        if (refused) {
            ungrab(registration);
            return false;
        }
        return true;
    }

    void ungrab(Registration& registration)
    {
        if (!registration.active || !m_x)
            return;
        registration.active = false;
        for (const std::uint16_t lock : registration.grabbedLocks) {
            if (!heldByAnother(registration.keycode, registration.xModifiers | lock))
                xcb_ungrab_key(m_x->connection, registration.keycode, m_x->root,
                               registration.xModifiers | lock);
        }
        registration.grabbedLocks.clear();
        xcb_flush(m_x->connection);
    }

    // Grabs of one client do not stack: another hot key with the same
    // combination keeps it.
    bool heldByAnother(xcb_keycode_t keycode, std::uint16_t modifiers) const
    {
        for (const auto& [ref, registration] : m_registrations) {
            if (!registration.active || registration.keycode != keycode)
                continue;
            for (const std::uint16_t lock : registration.grabbedLocks) {
                if ((registration.xModifiers | lock) == modifiers)
                    return true;
            }
        }
        return false;
    }

    // setxkbmap and friends send a burst of change events: the grabs are
    // renewed once, after all of them, when every filter (the keymap's too)
    // has seen them.
    void scheduleRenewal()
    {
        if (m_renewalScheduled)
            return;
        m_renewalScheduled = true;
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_renewalScheduled = false;
                renew();
            },
            Qt::QueuedConnection);
    }

    // The keymap or modifier mapping changed: the key may sit on another X key
    // code now, so every grab is made again from the stored combination.
    void renew()
    {
        for (auto& entry : m_registrations)
            ungrab(entry.second);
        for (auto& entry : m_registrations)
            grab(entry.second);
    }

    bool handlePress(const xcb_key_press_event_t& event)
    {
        if (event.event != m_x->root)
            return false;
        for (auto& entry : m_registrations) {
            Registration& registration = entry.second;
            if (!registration.active || registration.keycode != event.detail ||
                (event.state & modifierBits & ~registration.lockMask) != registration.xModifiers)
                continue;
            if (registration.down)
                return true; // auto-repeat, told apart by the server
            registration.down = true;
            // Without detectable auto-repeat a repeat is a release and a
            // press with the same time.
            if (registration.lastRelease == event.time)
                return true;
            m_handlers.notify();
            return true;
        }
        return false;
    }

    bool handleRelease(const xcb_key_release_event_t& event)
    {
        if (event.event != m_x->root)
            return false;
        bool ours = false;
        for (auto& entry : m_registrations) {
            Registration& registration = entry.second;
            if (registration.keycode != event.detail)
                continue;
            registration.down = false;
            registration.lastRelease = event.time;
            ours = true;
        }
        return ours;
    }

    std::optional<X11Connection> m_x;
    std::optional<X11Keymap> m_keymap;
    std::uint8_t m_xkbEvent = 0;
    // Receives the queued renewal; one that is still queued goes with it.
    QObject m_context;
    bool m_renewalScheduled = false;
    ObserverList<> m_handlers;
    std::map<HotKeyRef, Registration> m_registrations;
    HotKeyRef m_lastRef = 0;
};

X11HotKey::X11HotKey() : m_grabs(std::make_unique<Grabs>()) {}

X11HotKey::~X11HotKey() = default;

HotKeyPort::HandlerRef X11HotKey::installHandler(std::function<void()> handler)
{
    return m_grabs->handlers().add(std::move(handler));
}

void X11HotKey::removeHandler(HandlerRef handler)
{
    m_grabs->handlers().remove(handler);
}

std::optional<HotKeyPort::HotKeyRef> X11HotKey::registerHotKey(std::uint32_t keyCode,
                                                               std::uint32_t modifiers,
                                                               std::uint32_t /*signature*/,
                                                               std::uint32_t /*id*/)
{
    // A passive grab carries no identity: a press is matched by its key and
    // modifiers alone.
    return m_grabs->add(keyCode, modifiers);
}

void X11HotKey::unregisterHotKey(HotKeyRef hotKey)
{
    m_grabs->remove(hotKey);
}

} // namespace wordlark::x11
