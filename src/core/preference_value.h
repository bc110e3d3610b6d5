#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace wordlark {

// One stored setting, with the conversions every preferences store applies
// when a value is read as another type than it was written as:
//   Boolean: a number is true when not 0; a text when it is "true" or "yes"
//            in any letter case, or a number (as below) other than 0.
//   number:  a Boolean is 0 or 1; a text only when all of it is a signed
//            64-bit decimal number.
//   text:    a number in decimal; a Boolean as "true" or "false", which is
//            also how a settings file spells it, so both stores agree.
class PreferenceValue {
public:
    static PreferenceValue fromBool(bool value) { return PreferenceValue(value); }
    static PreferenceValue fromInteger(std::int64_t value) { return PreferenceValue(value); }
    static PreferenceValue fromText(std::string_view value)
    {
        return PreferenceValue(std::string(value));
    }

    bool toBool() const;
    std::optional<std::int64_t> toInteger() const;
    std::string toText() const;

private:
    using Storage = std::variant<bool, std::int64_t, std::string>;
    explicit PreferenceValue(Storage value) : m_value(std::move(value)) {}

    Storage m_value;
};

} // namespace wordlark
