#pragma once

#include "handler_chain.h"

#include <functional>
#include <utility>

namespace wordlark {

// A synchronous list of callbacks. Observers run in the order they were added;
// every one of them has run when notify() returns. An observer whose
// subscription ends while a notification is under way is not called any more.
// A subscription may outlive the list.
template <typename... Args> class ObserverList {
public:
    using Callback = std::function<void(Args...)>;

    [[nodiscard]] Subscription add(Callback callback)
    {
        return m_chain.add([callback = std::move(callback)](Args... args) {
            callback(args...);
            return false; // every observer hears of it
        });
    }

    void notify(Args... args) const { m_chain.dispatch(args...); }

    bool empty() const { return m_chain.empty(); }

private:
    HandlerChain<Args...> m_chain;
};

} // namespace wordlark
