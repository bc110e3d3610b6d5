#include "keyword.h"

#include <gtest/gtest.h>
#include <string>

namespace wordlark {
namespace {

struct TrimCase {
    std::string typed;
    std::string trimmed;
};

class KeywordTrimming : public testing::TestWithParam<TrimCase> {};

TEST_P(KeywordTrimming, RemovesWhiteSpaceAndLineBreaksAtBothEndsOnly)
{
    EXPECT_EQ(Keyword(GetParam().typed).text(), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeywordTrimming,
    testing::Values(
        TrimCase{"", ""}, TrimCase{"greeting", "greeting"}, TrimCase{"  greeting \n", "greeting"},
        TrimCase{" \t\n\r\v\f", ""},
        // Space separators, line and paragraph separators and NEL.
        TrimCase{"\u00A0greeting\u3000", "greeting"}, TrimCase{"\u2028greeting\u2029", "greeting"},
        TrimCase{"\u0085greeting\u0085", "greeting"}, TrimCase{"\u1680\u2003x\u202F\u205F", "x"},
        TrimCase{"\u00A0\u3000\u2028\u0085", ""},
        // Nothing inside changes.
        TrimCase{" daily report ", "daily report"}, TrimCase{"a\u00A0\tb\n", "a\u00A0\tb"},
        // Zero-width space and the byte-order mark are not white space.
        TrimCase{"\u200Bx\u200B", "\u200Bx\u200B"}, TrimCase{"\uFEFFx ", "\uFEFFx"},
        TrimCase{" \u00E9t\u00E9 ", "\u00E9t\u00E9"},
        // Stray bytes are kept like characters.
        TrimCase{" \xFFx\xC3 ", "\xFFx\xC3"}));

} // namespace
} // namespace wordlark
