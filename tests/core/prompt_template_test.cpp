/*
 * Checks how a prompt text is parsed once and then filled in, told what fields it holds, or asked
 * whether a placeholder occurs in it. Most rules are rows of one table: each row's text is parsed,
 * expanded with the shared values, and its result, field names and plainness are compared. Two
 * smaller tests cover the lookup of single placeholders and the formatting of dates and times,
 * which takes a given std::tm, so no result depends on the clock.
 */
#include "prompt_template.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wordlark {
namespace {

using Names = std::vector<std::string>;

// The values every row expands with: the built-ins and a few fields.
const PromptTemplate::Values values{
    {"clipboard", "CLIP"}, {"selection", "SEL"},   {"date", "2025-01-31"},
    {"time", "14:05:09"},  {"name", "Ada"},        {"first name", "Grace"},
    {"topic", "maths"},    {"Straße", "the road"}, {"2nd-item_b", "two"},
};

// One row: the text to parse and what the three questions put to it must answer.
struct TemplateCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string text;
    std::string expanded;
    // Each name once, in order of first appearance, trimmed of outer spaces. Built-ins are left
    // out, so an empty list does not mean that there is nothing to replace.
    Names fields;
    // True only if the text holds neither a placeholder nor an escape. The rows "escape" and
    // "builtInsAlone" have no fields and are still not plain, because expanding changes their
    // bytes.
    bool plain;
};

class PromptTemplateTest : public testing::TestWithParam<TemplateCase> {};

TEST_P(PromptTemplateTest, ExpandsAndNamesTheFieldsInOrder)
{
    // A reference suffices, since GoogleTest keeps the parameter alive while the test runs.
    const TemplateCase& row = GetParam();
    const PromptTemplate parsed(row.text);
    EXPECT_EQ(parsed.expand(values), row.expanded);
    EXPECT_EQ(parsed.fieldNames(), row.fields);
    EXPECT_EQ(parsed.isPlain(), row.plain);
    // A plain text is the same bytes after expanding, whatever it holds.
    if (row.plain) {
        // Checks the row itself as well: a row marked plain whose two texts differ is a mistake in
        // the table.
        EXPECT_EQ(row.expanded, row.text);
    }
}

// The rows are C++ literals, so each backslash is written twice. In "doubledBackslashKeepsOne" the
// text is two backslashes and {{name}}: the first stays as text, the second escapes the braces and
// vanishes, which leaves one backslash and {{name}}. In "unterminatedBeforeAField" the first {{
// finds no valid name before the next {{, so it stays as text and only {{name}} is replaced.
INSTANTIATE_TEST_SUITE_P(
    Rows, PromptTemplateTest,
    testing::Values(
        // Without placeholders nothing changes, line ends and all.
        TemplateCase{"empty", "", "", {}, true},
        TemplateCase{"crlfAndTrailingNewline", "one\r\ntwo\r\n\n", "one\r\ntwo\r\n\n", {}, true},
        TemplateCase{"lonelyBracesAndBackslashes",
                     "a { b } c }} d \\ e \\{ f {x}",
                     "a { b } c }} d \\ e \\{ f {x}",
                     {},
                     true},
        TemplateCase{"oneField", "Hi {{name}}!\n", "Hi Ada!\n", {"name"}, false},
        TemplateCase{"fieldsKeepCrlf", "A {{name}}\r\nB\r\n", "A Ada\r\nB\r\n", {"name"}, false},
        TemplateCase{"repeatedNameIsOneField",
                     "{{name}}, {{name}} and {{ name }}",
                     "Ada, Ada and Ada",
                     {"name"},
                     false},
        TemplateCase{"orderOfFirstAppearance",
                     "{{topic}} by {{name}} on {{topic}}",
                     "maths by Ada on maths",
                     {"topic", "name"},
                     false},
        TemplateCase{"spacesAroundTheNameDoNotCount",
                     "[{{  first name }}]",
                     "[Grace]",
                     {"first name"},
                     false},
        TemplateCase{"unicodeLettersDigitsDashUnderscore",
                     "{{Straße}} {{2nd-item_b}}",
                     "the road two",
                     {"Straße", "2nd-item_b"},
                     false},
        TemplateCase{"fieldWithoutValueIsEmpty", "[{{missing}}]", "[]", {"missing"}, false},
        // Names outside the rule are text.
        TemplateCase{"tabInName", "{{first\tname}}", "{{first\tname}}", {}, true},
        TemplateCase{"lineBreakInName", "{{name\n}}", "{{name\n}}", {}, true},
        TemplateCase{"punctuationInName",
                     "{{name!}} {{a.b}} {{a/b}}",
                     "{{name!}} {{a.b}} {{a/b}}",
                     {},
                     true},
        TemplateCase{"emptyName", "{{}} and {{   }}", "{{}} and {{   }}", {}, true},
        TemplateCase{"notUtf8InName", "{{na\xffme}}", "{{na\xffme}}", {}, true},
        TemplateCase{"unterminated", "Hi {{name", "Hi {{name", {}, true},
        TemplateCase{"halfClosed", "{{name} } {{name}", "{{name} } {{name}", {}, true},
        TemplateCase{"unterminatedBeforeAField", "{{a {{name}}", "{{a Ada", {"name"}, false},
        TemplateCase{"openingAfterAField", "{{name}}{{", "Ada{{", {"name"}, false},
        // Extra braces stay around the placeholder.
        TemplateCase{"threeClosing", "{{name}}}", "Ada}", {"name"}, false},
        TemplateCase{"threeEachSide", "{{{name}}}", "{Ada}", {"name"}, false},
        TemplateCase{"fourEachSide", "{{{{name}}}}", "{{Ada}}", {"name"}, false},
        // A backslash writes the braces literally.
        TemplateCase{"escape", "\\{{name}}", "{{name}}", {}, false},
        TemplateCase{"escapeAlone", "use \\{{ here", "use {{ here", {}, false},
        TemplateCase{
            "escapeThenField", "\\{{name}} is {{name}}", "{{name}} is Ada", {"name"}, false},
        TemplateCase{"doubledBackslashKeepsOne", "\\\\{{name}}", "\\{{name}}", {}, false},
        // Built-ins fill themselves and are no fields.
        TemplateCase{"builtInsMixedWithFields",
                     "{{date}} {{time}}: {{clipboard}} / {{selection}} for {{name}}",
                     "2025-01-31 14:05:09: CLIP / SEL for Ada",
                     {"name"},
                     false},
        TemplateCase{"builtInsAlone", "{{ clipboard }}{{date}}", "CLIP2025-01-31", {}, false},
        TemplateCase{"builtInNamesAreLowerCase", "{{Date}}", "", {"Date"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PromptTemplate, TellsWhichPlaceholdersAreUsed)
{
    // The inner spaces show that names are compared after trimming; the escaped selection is
    // literal text and must not count as a use.
    const PromptTemplate parsed("{{ clipboard }} {{name}} \\{{selection}}");
    EXPECT_TRUE(parsed.uses(PromptTemplate::clipboard));
    EXPECT_TRUE(parsed.uses("name"));
    EXPECT_FALSE(parsed.uses(PromptTemplate::selection)) << "escaped";
    EXPECT_FALSE(parsed.uses(PromptTemplate::date));
}

TEST(PromptTemplate, DateAndTimeAreIsoWithLeadingZeros)
{
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 2 is March and must come out as 03,
    // while the day is already counted from 1.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 7;
    local.tm_sec = 3;
    EXPECT_EQ(PromptTemplate::isoDate(local), "2024-03-05");
    EXPECT_EQ(PromptTemplate::isoTime(local), "09:07:03");
    // The year stays 2024 from above; the other fields go to their largest usual values, where
    // month 11 must give 12 and no zero is put in front.
    local.tm_mon = 11;
    local.tm_mday = 31;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    EXPECT_EQ(PromptTemplate::isoDate(local), "2024-12-31");
    EXPECT_EQ(PromptTemplate::isoTime(local), "23:59:59");
}

} // namespace
} // namespace wordlark
