/*
 * Checks the text helpers that treat what a reader sees as one character as one unit, however many
 * code points or bytes it takes. Two value-parameterized suites hand a table row to a single body
 * each: one asks whether a text begins with a prefix, the other how much is left once the last
 * character goes. Two plain tests cover UTF-8 validation and canonical composition. No state is
 * shared, so the order of rows and tests does not matter.
 */
#include "unicode_text.h"

#include <gtest/gtest.h>
#include <string>

namespace wordlark {
namespace {

using namespace std::string_literals;

struct PrefixCase {
    std::string text;
    std::string prefix;
    bool begins;
};

class BeginsWithCharacters : public testing::TestWithParam<PrefixCase> {};

TEST_P(BeginsWithCharacters, ComparesWholeCanonicallyEquivalentCharacters)
{
    const PrefixCase& c = GetParam();
    EXPECT_EQ(beginsWithCharacters(c.text, c.prefix), c.begins)
        << "text \"" << c.text << "\" prefix \"" << c.prefix << "\"";
}

// Marks may be stored in either order: with a dot below (U+0323) and a dot above (U+0307) on q,
// canonical ordering puts the one below first, so both spellings compare equal. CR shows that the
// match depends on what follows in the text: "a\r" begins "a\rb" but not "a\r\nb", where the CR is
// half of a line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeginsWithCharacters,
    testing::Values(PrefixCase{"greeting", "gr", true}, PrefixCase{"greeting", "", true},
                    PrefixCase{"", "", true}, PrefixCase{"gr", "greeting", false},
                    PrefixCase{"Greeting", "g", false}, PrefixCase{"greeting", "greeting", true},
                    // A letter does not begin the same letter with a combining accent.
                    PrefixCase{"e\u0301", "e", false}, PrefixCase{"e\u0301clair", "e", false},
                    PrefixCase{"\u00E9clair", "e", false},
                    // Composed and decomposed forms match each other.
                    PrefixCase{"\u00E9t\u00E9", "e\u0301", true},
                    PrefixCase{"e\u0301te\u0301", "\u00E9t", true},
                    PrefixCase{"q\u0307\u0323x", "q\u0323\u0307", true},
                    PrefixCase{"\u212Aelvin", "K", true}, // KELVIN SIGN is canonically K
                    // Half of a flag, an emoji sequence or CR LF is not a character.
                    PrefixCase{"\U0001F1FA\U0001F1F8", "\U0001F1FA", false},
                    PrefixCase{"\U0001F1FA\U0001F1F8x", "\U0001F1FA\U0001F1F8", true},
                    PrefixCase{"\U0001F469\u200D\U0001F4BBx", "\U0001F469", false},
                    PrefixCase{"a\u200Db", "a", false}, PrefixCase{"a\r\nb", "a\r", false},
                    PrefixCase{"a\r\nb", "a\r\n", true}, PrefixCase{"a\rb", "a\r", true},
                    PrefixCase{"\u00E9a", "\u00E9b", false}));

// length is what remains, not what is dropped: "a\r\n" leaves 1 because CR LF goes as one, and a
// lone U+00E9 leaves 0 although it takes two bytes. Empty text stays at 0 and must not wrap
// around.
struct LastCharacterCase {
    std::string text;
    std::size_t length;
};

class LengthWithoutLastCharacter : public testing::TestWithParam<LastCharacterCase> {};

TEST_P(LengthWithoutLastCharacter, DropsOneWholeCharacter)
{
    EXPECT_EQ(lengthWithoutLastCharacter(GetParam().text), GetParam().length);
}

INSTANTIATE_TEST_SUITE_P(Cases, LengthWithoutLastCharacter,
                         testing::Values(LastCharacterCase{"", 0}, LastCharacterCase{"abc", 2},
                                         LastCharacterCase{"a\r\n", 1},
                                         LastCharacterCase{"ae\u0301", 1},
                                         LastCharacterCase{"\u00E9", 0},
                                         LastCharacterCase{"a\U0001F1FA\U0001F1F8", 1},
                                         LastCharacterCase{"x\U0001F469\u200D\U0001F4BB", 1}));

TEST(IsValidUtf8, AcceptsWellFormedTextOnly)
{
    // The s suffix keeps the null byte inside "a\0b"; as a plain C string it would end after the
    // a.
    for (const std::string& valid : {""s, "plain ascii text, longer than eight bytes"s,
                                     "Gr\u00FC\u00DFe"s, "\U0010FFFF"s, "a\0b"s, "\uFFFD\uFEFF"s}) {
        EXPECT_TRUE(isValidUtf8(valid)) << valid;
    }
    // In turn: Latin-1 bytes, a lead byte cut off at the end, overlong forms, a surrogate, a value
    // above U+10FFFF, a lone continuation byte, a byte UTF-8 never uses and a five-byte form. Two
    // rows place the bad byte after eight or more ASCII bytes.
    for (const std::string& invalid : {"Gr\xFC\xDF"s, "\xC3"s, "abcdefghijklmnop\xC3"s, "\xC0\xAF"s,
                                       "\xE0\x80\xAF"s, "\xED\xA0\x80"s, "\xF4\x90\x80\x80"s,
                                       "\x80"s, "abcdefgh\xFFijklmnop"s, "\xF8\x88\x80\x80\x80"s}) {
        EXPECT_FALSE(isValidUtf8(invalid)) << invalid;
    }
}

TEST(CanonicalForm, ComposesAndLeavesComposedTextAlone)
{
    // Seven bytes become five: each e with its two-byte accent shrinks from three bytes to two.
    EXPECT_EQ(canonicalForm("e\u0301te\u0301"), "\u00E9t\u00E9");
    EXPECT_EQ(canonicalForm("\u00E9t\u00E9"), "\u00E9t\u00E9");
    EXPECT_EQ(canonicalForm("plain"), "plain");
}

} // namespace
} // namespace wordlark
