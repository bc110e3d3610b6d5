#pragma once

#include "preferences.h"

#include <map>
#include <string>
#include <variant>

namespace wordlark {

// Preferences held in memory only: for tests and as a fallback.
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
    using Value = std::variant<bool, std::int64_t, std::string>;
    std::map<std::string, Value, std::less<>> m_values;
};

} // namespace wordlark
