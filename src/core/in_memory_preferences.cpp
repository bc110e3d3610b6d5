/*
 * Stores typed values in a map: every read goes through find, and every write through store, which
 * replaces the value and then announces the key.
 */
#include "in_memory_preferences.h"

namespace wordlark {

bool InMemoryPreferences::contains(std::string_view key) const
{
    return find(key) != nullptr;
}

bool InMemoryPreferences::boolValue(std::string_view key) const
{
    const PreferenceValue* value = find(key);
    // A missing key reads as false; contains tells it apart from a stored false.
    return value != nullptr && value->toBool();
}

std::optional<std::int64_t> InMemoryPreferences::integerValue(std::string_view key) const
{
    const PreferenceValue* value = find(key);
    return value != nullptr ? value->toInteger() : std::nullopt;
}

std::optional<std::string> InMemoryPreferences::stringValue(std::string_view key) const
{
    const PreferenceValue* value = find(key);
    if (value == nullptr)
        return std::nullopt;
    return value->toText();
}

void InMemoryPreferences::setBool(std::string_view key, bool value)
{
    store(key, PreferenceValue::fromBool(value));
}

void InMemoryPreferences::setInteger(std::string_view key, std::int64_t value)
{
    store(key, PreferenceValue::fromInteger(value));
}

void InMemoryPreferences::setString(std::string_view key, std::string_view value)
{
    store(key, PreferenceValue::fromText(value));
}

const PreferenceValue* InMemoryPreferences::find(std::string_view key) const
{
    // The map's std::less<> compares string_view keys directly, so a lookup builds no std::string.
    const auto it = m_values.find(key);
    return it != m_values.end() ? &it->second : nullptr;
}

void InMemoryPreferences::store(std::string_view key, PreferenceValue value)
{
    // Replaces the old value together with its type; a write of an equal value is announced as
    // well.
    m_values.insert_or_assign(std::string(key), std::move(value));
    // Observers read the new value, so it has to be in place first.
    announceChange(key);
}

} // namespace wordlark
