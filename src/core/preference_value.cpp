/*
 * Converts a stored Boolean, number or text to the type asked for by visiting the variant. Text is
 * parsed on each read, and its Boolean reading tries the number parser first, so both conversions
 * accept the same numbers. Unreadable text gives false or no value.
 */
#include "preference_value.h"

#include <algorithm>
#include <charconv>

namespace wordlark {

namespace {

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lowerCase)
{
    // Both ranges have an end, so lengths must match too: "yes " is not "yes". Only the first text
    // is lowered; the second must already be lower case.
    return std::equal(text.begin(), text.end(), lowerCase.begin(), lowerCase.end(),
                      [](char a, char b) {
                          const char lower = (a >= 'A' && a <= 'Z') ? char(a - 'A' + 'a') : a;
                          return lower == b;
                      });
}

std::optional<std::int64_t> textToInteger(std::string_view text)
{
    std::int64_t number = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // "12a" stops at the "a" and is refused, as are empty text, a leading "+" or space, and
    // 9223372036854775808, one above the largest value.
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return number;
}

// A number written as text reads as that number would, so a settings file
// (which holds text only) answers like a typed store.
bool textToBool(std::string_view text)
{
    // "-1" and "007" are true and "0" is false. A number out of range falls through to the words
    // and reads as false.
    if (const auto number = textToInteger(text))
        return *number != 0;
    return equalsIgnoringAsciiCase(text, "true") || equalsIgnoringAsciiCase(text, "yes");
}

// Merges the lambdas into one overload set, from which std::visit picks the one for the type held.
template <typename... Visitors> struct Overloaded : Visitors... {
    using Visitors::operator()...;
};

} // namespace

bool PreferenceValue::toBool() const
{
    return std::visit(Overloaded{[](bool value) { return value; },
                                 [](std::int64_t value) { return value != 0; },
                                 [](const std::string& value) {
                                     return textToBool(value);
                                 }},
                      m_value);
}

std::optional<std::int64_t> PreferenceValue::toInteger() const
{
    // std::visit needs one return type from all the lambdas, so the optional is spelled out.
    return std::visit(
        Overloaded{[](bool value) -> std::optional<std::int64_t> { return value ? 1 : 0; },
                   [](std::int64_t value) -> std::optional<std::int64_t> { return value; },
                   [](const std::string& value) {
                       return textToInteger(value);
                   }},
        m_value);
}

std::string PreferenceValue::toText() const
{
    return std::visit(Overloaded{[](bool value) { return std::string(value ? "true" : "false"); },
                                 [](std::int64_t value) { return std::to_string(value); },
                                 [](const std::string& value) {
                                     return value;
                                 }},
                      m_value);
}

} // namespace wordlark
