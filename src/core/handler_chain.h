#pragma once

#include "subscription.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace wordlark {

// Handlers that see an event in the order they were added, until one of them
// takes it (returns true). A handler whose subscription ends while an event
// is under way is not asked any more. A subscription may outlive the chain.
template <typename... Args> class HandlerChain {
public:
    using Handler = std::function<bool(Args...)>;

    HandlerChain() = default;
    HandlerChain(const HandlerChain&) = delete;
    HandlerChain& operator=(const HandlerChain&) = delete;

    [[nodiscard]] Subscription add(Handler handler)
    {
        const std::uint64_t id = ++m_handlers->lastId;
        m_handlers->byId.emplace(id, std::make_shared<Handler>(std::move(handler)));
        return Subscription([weakHandlers = std::weak_ptr<Handlers>(m_handlers), id] {
            if (const auto handlers = weakHandlers.lock())
                handlers->byId.erase(id);
        });
    }

    // Whether a handler took the event.
    bool dispatch(Args... args) const
    {
        // Copy first: a handler may add handlers, end subscriptions or even
        // destroy the chain.
        const std::shared_ptr<Handlers> handlers = m_handlers;
        const auto snapshot = handlers->byId;
        for (const auto& [id, handler] : snapshot) {
            if (handlers->byId.contains(id) && (*handler)(args...))
                return true;
        }
        return false;
    }

    bool empty() const { return m_handlers->byId.empty(); }
    std::size_t size() const { return m_handlers->byId.size(); }

private:
    struct Handlers {
        // Ids grow, so the map keeps the order of adding.
        std::map<std::uint64_t, std::shared_ptr<Handler>> byId;
        std::uint64_t lastId = 0;
    };

    std::shared_ptr<Handlers> m_handlers = std::make_shared<Handlers>();
};

} // namespace wordlark
