#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace wordlark {

// A synchronous list of callbacks. Observers run in the order they were added;
// every one of them has run when notify() returns. An observer removed while a
// notification is under way is not called any more.
template <typename... Args> class ObserverList {
public:
    using Callback = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id add(Callback callback)
    {
        const Id id = ++m_lastId;
        m_entries.push_back({id, std::make_shared<Callback>(std::move(callback))});
        return id;
    }

    void remove(Id id)
    {
        std::erase_if(m_entries, [id](const Entry& entry) { return entry.id == id; });
    }

    void notify(Args... args) const
    {
        // Copy first: an observer may add or remove observers.
        const auto entries = m_entries;
        for (const auto& entry : entries) {
            if (contains(entry.id))
                (*entry.callback)(args...);
        }
    }

    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        Id id;
        std::shared_ptr<Callback> callback;
    };

    bool contains(Id id) const
    {
        return std::any_of(m_entries.begin(), m_entries.end(),
                           [id](const Entry& entry) { return entry.id == id; });
    }

    std::vector<Entry> m_entries;
    Id m_lastId = 0;
};

} // namespace wordlark
