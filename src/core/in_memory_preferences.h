#pragma once

#include "preference_value.h"
#include "preferences.h"

#include <map>
#include <string>

namespace wordlark {

// Preferences held in memory only: for tests and as a fallback. Values keep
// the type they were written with; reads convert as PreferenceValue does.
class InMemoryPreferences final : public Preferences {
public:
    bool contains(std::string_view key) const override;
    bool boolValue(std::string_view key) const override;
    std::optional<std::int64_t> integerValue(std::string_view key) const override;
    std::optional<std::string> stringValue(std::string_view key) const override;

    void setBool(std::string_view key, bool value) override;
    void setInteger(std::string_view key, std::int64_t value) override;
    void setString(std::string_view key, std::string_view value) override;

private:
    const PreferenceValue* find(std::string_view key) const;
    void store(std::string_view key, PreferenceValue value);

    std::map<std::string, PreferenceValue, std::less<>> m_values;
};

} // namespace wordlark
