#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wordlark {

// Text helpers for UTF-8 keywords, built on ICU. "Character" means a
// user-perceived character (an extended grapheme cluster); two texts are
// compared after canonical normalisation, so composed and decomposed forms of
// the same letter are the same.

bool isAscii(std::string_view text);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// The canonically composed form (NFC) of valid UTF-8 text.
std::string canonicalForm(std::string_view text);

// Valid UTF-8 text case-folded (full default folding, so "Straße" and
// "STRASSE" agree) and then canonically composed, for comparing texts
// without regard to case. Line breaks stay where they were.
std::string foldedCase(std::string_view text);

// Whether text begins with prefix, character by character, canonically
// equivalent characters being equal. "e" does not begin "e" + U+0301.
// An empty prefix begins every text.
bool beginsWithCharacters(std::string_view text, std::string_view prefix);

// The length in bytes of text without its last character (0 for "").
std::size_t lengthWithoutLastCharacter(std::string_view text);

} // namespace wordlark
