#include "x11_hot_key.h"

#include "virtual_key_map.h"
#include "x11_display.h"
#include "xcb_reply.h"

#include <QMetaObject>
#include <QObject>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace wordlark::x11 {

namespace {

constexpr std::uint8_t sentEventBit = 0x80;
constexpr std::uint16_t modifierBits = 0xFF; // state bits above are buttons and group

} // namespace

class X11HotKey::Grabs final {
public:
    explicit Grabs(X11Display& display)
        : m_display(display),
          m_events(display.subscribeEvents(
              [this](const xcb_generic_event_t& event) { return handleEvent(event); })),
          m_keymapChanges(display.keymapChanged().add([this] { scheduleRenewal(); }))
    {
    }

    ~Grabs()
    {
        for (auto& entry : m_registrations)
            ungrab(entry.second);
    }

    Grabs(const Grabs&) = delete;
    Grabs& operator=(const Grabs&) = delete;

    // Grabs the combination; the number names the registration for remove().
    std::variant<std::uint64_t, HotKeyRefusal> add(std::uint32_t keyCode, std::uint32_t modifiers,
                                                   std::function<void()> onPressed)
    {
        Registration registration;
        registration.keyCode = keyCode;
        registration.modifiers = modifiers;
        registration.onPressed = std::move(onPressed);
        if (const auto refusal = grab(registration))
            return *refusal;
        const std::uint64_t id = ++m_lastId;
        m_registrations.emplace(id, std::move(registration));
        return id;
    }

    void remove(std::uint64_t id)
    {
        const auto found = m_registrations.find(id);
        if (found == m_registrations.end())
            return;
        Registration registration = std::move(found->second);
        m_registrations.erase(found);
        ungrab(registration);
    }

private:
    struct Registration {
        std::uint32_t keyCode = 0;
        std::uint32_t modifiers = 0;
        std::function<void()> onPressed;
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

    bool handleEvent(const xcb_generic_event_t& event)
    {
        const std::uint8_t type = event.response_type & ~sentEventBit;
        if (type == XCB_KEY_PRESS)
            return handlePress(reinterpret_cast<const xcb_key_press_event_t&>(event));
        if (type == XCB_KEY_RELEASE)
            return handleRelease(reinterpret_cast<const xcb_key_release_event_t&>(event));
        return false;
    }

    // Where the combination sits in the current keymap: the X key code, its
    // modifiers, and the lock combinations to grab it with.
    struct Placement {
        xcb_keycode_t keycode = 0;
        std::uint16_t xModifiers = 0;
        std::uint16_t lockMask = 0;
        std::vector<std::uint16_t> locks;
    };

    std::variant<Placement, HotKeyRefusal> place(const Registration& registration)
    {
        const auto keycode = VirtualKeyMap(m_display.keymap()).keycode(registration.keyCode);
        if (!keycode)
            return HotKeyRefusal::keyNotInKeymap;
        const auto& mapping = m_display.modifierMapping();
        const auto xModifiers =
            mapping ? mapping->fromCarbon(registration.modifiers) : std::nullopt;
        if (!xModifiers)
            return HotKeyRefusal::noModifierKey;
        Placement placement;
        placement.keycode = *keycode;
        placement.xModifiers = *xModifiers;
        placement.lockMask = mapping->lockMask() & ~*xModifiers;
        for (const std::uint16_t lock : mapping->lockCombinations()) {
            if ((lock & *xModifiers) == 0)
                placement.locks.push_back(lock);
        }
        return placement;
    }

    static bool isGrabbedAt(const Registration& registration, const Placement& placement)
    {
        return registration.active && registration.keycode == placement.keycode &&
               registration.xModifiers == placement.xModifiers &&
               registration.lockMask == placement.lockMask &&
               registration.grabbedLocks == placement.locks;
    }

    std::optional<HotKeyRefusal> grab(Registration& registration)
    {
        const auto placement = place(registration);
        if (const auto* refusal = std::get_if<HotKeyRefusal>(&placement))
            return *refusal;
        return grabAt(registration, std::get<Placement>(placement));
    }

    // Grabs every lock variant of the combination, or nothing at all.
    std::optional<HotKeyRefusal> grabAt(Registration& registration, const Placement& placement)
    {
        registration.active = false;
        registration.down = false;
        registration.lastRelease.reset();
        registration.grabbedLocks.clear();
        registration.keycode = placement.keycode;
        registration.xModifiers = placement.xModifiers;
        registration.lockMask = placement.lockMask;
        xcb_connection_t* connection = m_display.connection();
        std::vector<xcb_void_cookie_t> cookies;
        for (const std::uint16_t lock : placement.locks) {
            // Not owner_events: presses come to the root window even when one
            // of our own windows has the focus, so they are told apart.
            cookies.push_back(xcb_grab_key_checked(connection, 0, m_display.root(),
                                                   placement.xModifiers | lock, placement.keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
        bool refused = false;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            const XcbReply<xcb_generic_error_t> error(xcb_request_check(connection, cookies[i]));
            if (error)
                refused = true; // another client holds it (BadAccess)
            else
                registration.grabbedLocks.push_back(placement.locks[i]);
        }
        registration.active = true;
        if (refused) {
            ungrab(registration);
            return HotKeyRefusal::heldByAnotherProgram;
        }
        return std::nullopt;
    }

    void ungrab(Registration& registration)
    {
        if (!registration.active)
            return;
        registration.active = false;
        for (const std::uint16_t lock : registration.grabbedLocks) {
            if (!heldByAnother(registration.keycode, registration.xModifiers | lock))
                xcb_ungrab_key(m_display.connection(), registration.keycode, m_display.root(),
                               registration.xModifiers | lock);
        }
        registration.grabbedLocks.clear();
        xcb_flush(m_display.connection());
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
    // renewed once, after all of them.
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
    // code now, so each grab is placed again from the stored combination. A
    // grab still in the right place stays: the server also reports a change
    // each time typing moves to another keyboard (XTEST's included), and a
    // press arriving between an ungrab and the grab again would be lost.
    void renew()
    {
        for (auto& entry : m_registrations) {
            Registration& registration = entry.second;
            const auto placement = place(registration);
            const auto* where = std::get_if<Placement>(&placement);
            if (where && isGrabbedAt(registration, *where))
                continue;
            ungrab(registration);
            if (where)
                grabAt(registration, *where);
        }
    }

    bool handlePress(const xcb_key_press_event_t& event)
    {
        // Qt records the time of a press only when the filter lets it
        // through. That time goes with the panel's activation request, so a
        // window manager that prevents focus stealing lets the panel have
        // the keyboard. Qt has no window for the root: nothing more happens
        // with the press.
        if (event.event != m_display.root())
            return false;
        std::vector<std::function<void()>> pressed;
        for (auto& entry : m_registrations) {
            Registration& registration = entry.second;
            if (!registration.active || registration.keycode != event.detail ||
                (event.state & modifierBits & ~registration.lockMask) != registration.xModifiers)
                continue;
            if (registration.down)
                continue; // auto-repeat, told apart by the server
            registration.down = true;
            // Without detectable auto-repeat a repeat is a release and a
            // press with the same time.
            if (registration.lastRelease == event.time)
                continue;
            pressed.push_back(registration.onPressed);
        }
        // Called once the table is no longer walked: a callback may end its
        // own registration or another one.
        for (const auto& onPressed : pressed) {
            if (onPressed)
                onPressed();
        }
        return false;
    }

    bool handleRelease(const xcb_key_release_event_t& event)
    {
        if (event.event != m_display.root())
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

    X11Display& m_display;
    // Receives the queued renewal; one that is still queued goes with it.
    QObject m_context;
    bool m_renewalScheduled = false;
    std::map<std::uint64_t, Registration> m_registrations;
    std::uint64_t m_lastId = 0;
    Subscription m_events;
    Subscription m_keymapChanges;
};

X11HotKey::X11HotKey(X11Display& display) : m_grabs(std::make_shared<Grabs>(display)) {}

X11HotKey::~X11HotKey() = default;

SynchronousHotKey::Result X11HotKey::registerNow(std::uint32_t keyCode, std::uint32_t modifiers,
                                                 std::function<void()> onPressed)
{
    auto added = m_grabs->add(keyCode, modifiers, std::move(onPressed));
    if (const auto* refusal = std::get_if<HotKeyRefusal>(&added))
        return *refusal;
    // A passive grab carries no identity: a press is matched by its key and
    // modifiers alone.
    return Subscription(
        [weakGrabs = std::weak_ptr<Grabs>(m_grabs), id = std::get<std::uint64_t>(added)] {
            if (const auto grabs = weakGrabs.lock())
                grabs->remove(id);
        });
}

} // namespace wordlark::x11
