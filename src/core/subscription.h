#pragma once

#include <functional>
#include <utility>

namespace wordlark {

// Something that was switched on for as long as this object lives: an
// observer, a key monitor, an event filter entry, a hot key. Destroying or
// resetting it switches that off again. Move-only; an empty one does nothing.
class [[nodiscard]] Subscription {
public:
    Subscription() = default;
    // The cancel function must cope with the provider being gone already.
    explicit Subscription(std::function<void()> cancel) : m_cancel(std::move(cancel)) {}
    ~Subscription() { reset(); }

    Subscription(Subscription&& other) noexcept : m_cancel(std::exchange(other.m_cancel, {})) {}
    Subscription& operator=(Subscription&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_cancel = std::exchange(other.m_cancel, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void reset()
    {
        if (auto cancel = std::exchange(m_cancel, {}))
            cancel();
    }
    explicit operator bool() const { return static_cast<bool>(m_cancel); }

private:
    std::function<void()> m_cancel;
};

} // namespace wordlark
