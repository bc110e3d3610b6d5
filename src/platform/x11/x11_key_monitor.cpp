#include "x11_key_monitor.h"

#include "modifier_mapping.h"
#include "virtual_key_map.h"
#include "x11_connection.h"
#include "x11_keymap.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <map>
#include <vector>

namespace wordlark::x11 {

namespace {

constexpr std::uint8_t sentEventBit = 0x80;

// Core key events carry the XKB group in state bits 13 and 14.
std::uint32_t groupOf(std::uint16_t state)
{
    return (state >> 13) & 0x3;
}

} // namespace

class X11KeyMonitor::Filter final : public QAbstractNativeEventFilter {
public:
    Filter() : m_x(X11Connection::fromQt())
    {
        if (m_x)
            m_keymap.emplace(m_x->connection);
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~Filter() override
    {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    std::optional<Token> add(Handler handler)
    {
        if (!m_x)
            return std::nullopt; // no key events to watch
        const Token token = ++m_lastToken;
        m_handlers.emplace(token, std::make_shared<Handler>(std::move(handler)));
        return token;
    }

    void remove(Token token) { m_handlers.erase(token); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (m_handlers.empty() || !m_x || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & ~sentEventBit) != XCB_KEY_PRESS)
            return false;
        const auto& press = *reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (press.event == m_x->root)
            return false; // a hot key, not a press in one of our windows
        const auto description = describe(press);
        if (!description)
            return false;
        return !dispatch(*description);
    }

private:
    // The press as the recorder sees it; none for a modifier key of its own.
    std::optional<KeyDownEvent> describe(const xcb_key_press_event_t& press)
    {
        // The modifier mapping is read afresh; the keymap follows changes itself.
        const auto mapping = ModifierMapping::read(m_x->connection);
        if (!mapping || !m_keymap)
            return std::nullopt;
        const VirtualKeyMap keys(*m_keymap);
        const std::uint32_t group = groupOf(press.state);
        if (mapping->isModifierKey(press.detail) || keys.isModifierKeysym(press.detail, group))
            return std::nullopt;
        KeyDownEvent description;
        description.keyCode = keys.virtualKeyCode(press.detail);
        description.modifierFlags = mapping->eventFlags(press.state);
        description.charactersIgnoringModifiers = keys.levelOneText(press.detail, group);
        return description;
    }

    // Hands the press to each monitor in turn until one drops it; returns
    // whether it goes on to the window. A handler may add or remove monitors.
    bool dispatch(const KeyDownEvent& description)
    {
        std::vector<std::pair<Token, std::shared_ptr<Handler>>> handlers(m_handlers.begin(),
                                                                         m_handlers.end());
        for (const auto& [token, handler] : handlers) {
            if (!m_handlers.contains(token))
                continue;
            if (!(*handler)(description))
                return false;
        }
        return true;
    }

    std::optional<X11Connection> m_x;
    std::optional<X11Keymap> m_keymap;
    std::map<Token, std::shared_ptr<Handler>> m_handlers;
    Token m_lastToken = 0;
};

X11KeyMonitor::X11KeyMonitor() : m_filter(std::make_unique<Filter>()) {}

X11KeyMonitor::~X11KeyMonitor() = default;

std::optional<KeyMonitorPort::Token> X11KeyMonitor::addLocalMonitor(Handler handler)
{
    return m_filter->add(std::move(handler));
}

void X11KeyMonitor::removeMonitor(Token token)
{
    m_filter->remove(token);
}

} // namespace wordlark::x11
