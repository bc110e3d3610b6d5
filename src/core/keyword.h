#pragma once

#include <string>
#include <string_view>

namespace wordlark {

// A keyword as typed into the panel, with Unicode white space and line breaks
// (space separators, line and paragraph separators, U+0009..U+000D and U+0085)
// removed from both ends; nothing inside it changes. Built once from the
// typed text and passed on, so the trimming happens in one place.
class Keyword {
public:
    // Implicit on purpose: wherever a typed text is used as a keyword, it is
    // the trimmed text that counts.
    Keyword(std::string_view typed);
    Keyword(const std::string& typed) : Keyword(std::string_view(typed)) {}
    Keyword(const char* typed) : Keyword(std::string_view(typed)) {}

    const std::string& text() const { return m_text; }
    bool empty() const { return m_text.empty(); }

private:
    std::string m_text;
};

} // namespace wordlark
