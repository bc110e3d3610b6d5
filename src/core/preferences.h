#pragma once

#include "observer_list.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wordlark {

// The per-user key-value store that keeps every setting. Reads go to the store
// each time; a write is seen by the next read anywhere in the process.
class Preferences {
public:
    Preferences() = default;
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;
    virtual ~Preferences() = default;

    // Whether any value is stored under the key.
    virtual bool contains(std::string_view key) const = 0;
    // The stored value read as a Boolean; false when absent or not readable as one.
    virtual bool boolValue(std::string_view key) const = 0;
    // The stored value read as a signed 64-bit number; none when absent or not a number.
    virtual std::optional<std::int64_t> integerValue(std::string_view key) const = 0;
    // The stored value read as text; none when absent.
    virtual std::optional<std::string> stringValue(std::string_view key) const = 0;

    virtual void setBool(std::string_view key, bool value) = 0;
    virtual void setInteger(std::string_view key, std::int64_t value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;

    // Observers learn the key after each write made through this process.
    ObserverList<std::string_view>& changes() { return m_changes; }

protected:
    void announceChange(std::string_view key) const { m_changes.notify(key); }

private:
    ObserverList<std::string_view> m_changes;
};

} // namespace wordlark
