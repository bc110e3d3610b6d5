#include "prompt_template.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace wordlark {

namespace {

constexpr std::string_view opening = "{{";
constexpr std::string_view closing = "}}";
constexpr std::string_view escapedOpening = "\\{{";

// Where the name that starts at `from` ends: the first byte that is not part
// of a letter, a digit (or a mark on either), a space, "-" or "_". Stops at
// the first such byte, so a scan never runs past a "{" and the whole parse
// stays linear in the text's length.
std::size_t nameEnd(std::string_view text, std::size_t from)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
    auto index = static_cast<std::int32_t>(from);
    while (index < length) {
        const char byte = text[static_cast<std::size_t>(index)];
        if (byte == ' ' || byte == '-' || byte == '_') {
            ++index;
            continue;
        }
        const std::int32_t start = index;
        UChar32 character = 0;
        U8_NEXT(bytes, index, length, character);
        if (character < 0 ||
            (U_GET_GC_MASK(character) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) == 0)
            return static_cast<std::size_t>(start);
    }
    return static_cast<std::size_t>(index);
}

std::string_view withoutOuterSpaces(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

} // namespace

PromptTemplate::PromptTemplate(std::string_view text)
{
    std::string literal;
    const auto flushLiteral = [&] {
        if (!literal.empty())
            m_parts.push_back({std::move(literal), false});
        literal.clear();
    };

    std::size_t index = 0;
    while (index < text.size()) {
        const std::string_view rest = text.substr(index);
        if (rest.starts_with(escapedOpening)) {
            literal += opening;
            index += escapedOpening.size();
            m_plain = false;
            continue;
        }
        if (rest.starts_with(opening)) {
            const std::size_t end = nameEnd(text, index + opening.size());
            const std::string_view name = withoutOuterSpaces(
                text.substr(index + opening.size(), end - index - opening.size()));
            if (!name.empty() && text.substr(end).starts_with(closing)) {
                flushLiteral();
                m_parts.push_back({std::string(name), true});
                if (!isBuiltIn(name) &&
                    std::find(m_fieldNames.begin(), m_fieldNames.end(), name) == m_fieldNames.end())
                    m_fieldNames.emplace_back(name);
                index = end + closing.size();
                m_plain = false;
                continue;
            }
            // Not a placeholder: its first brace is text, and the second may
            // open one ("{{{name}}" is a brace and a placeholder).
            literal += '{';
            ++index;
            continue;
        }
        // Copy up to the next place where something could begin.
        const std::size_t next = text.find_first_of("{\\", index + 1);
        const std::size_t stop = next == std::string_view::npos ? text.size() : next;
        literal.append(text.substr(index, stop - index));
        index = stop;
    }
    flushLiteral();
}

bool PromptTemplate::isBuiltIn(std::string_view name)
{
    return std::find(builtInNames.begin(), builtInNames.end(), name) != builtInNames.end();
}

bool PromptTemplate::uses(std::string_view name) const
{
    return std::any_of(m_parts.begin(), m_parts.end(),
                       [name](const Part& part) { return part.placeholder && part.text == name; });
}

std::string PromptTemplate::expand(const Values& values) const
{
    std::string text;
    for (const Part& part : m_parts) {
        if (!part.placeholder) {
            text += part.text;
            continue;
        }
        if (const auto value = values.find(part.text); value != values.end())
            text += value->second;
    }
    return text;
}

std::string PromptTemplate::isoDate(const std::tm& local)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

std::string PromptTemplate::isoTime(const std::tm& local)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace wordlark
