#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark {

// A prompt's text read as a template: `{{name}}` is a placeholder, where the
// name holds letters, digits, spaces, "-" and "_" (spaces at either end do
// not count), and `\{{` writes "{{" as it is. Anything else is text: an
// unterminated "{{", or one whose name breaks the rule, stays as written.
// Pure: no file, clock or clipboard is read here.
class PromptTemplate {
public:
    // Placeholders that fill themselves; every other name is a field the
    // user fills in.
    static constexpr std::string_view clipboard = "clipboard";
    static constexpr std::string_view selection = "selection";
    static constexpr std::string_view date = "date";
    static constexpr std::string_view time = "time";
    static constexpr std::array<std::string_view, 4> builtInNames{clipboard, selection, date, time};

    using Values = std::map<std::string, std::string, std::less<>>;

    explicit PromptTemplate(std::string_view text);

    static bool isBuiltIn(std::string_view name);

    // Whether the text holds neither a placeholder nor an escape: expanded,
    // it stays the same bytes.
    bool isPlain() const { return m_plain; }
    // The names the user fills in, each once, in the order they first
    // appear; built-in names are left out.
    const std::vector<std::string>& fieldNames() const { return m_fieldNames; }
    // Whether a placeholder names it.
    bool uses(std::string_view name) const;

    // The text with every placeholder replaced by its value (nothing where
    // none is given) and every escape written as the "{{" it stands for.
    std::string expand(const Values& values) const;

    // Local date and time as ISO 8601 writes them: 2025-01-31 and 14:05:09.
    static std::string isoDate(const std::tm& local);
    static std::string isoTime(const std::tm& local);

private:
    struct Part {
        std::string text;
        bool placeholder = false; // text is then the name
    };

    std::vector<Part> m_parts;
    std::vector<std::string> m_fieldNames;
    bool m_plain = true;
};

} // namespace wordlark
