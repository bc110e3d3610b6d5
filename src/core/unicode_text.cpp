/*
 * Answers questions about UTF-8 text by two routes: pure ASCII is settled byte by byte, and
 * everything else goes through ICU. The ASCII scan picks the route and also speeds up validation.
 * Prefix tests compare canonical forms and then ask the calling thread's break iterator whether
 * the match ends between characters; case folding ends in the same canonical form. When ICU fails
 * or a text is too long for its 32-bit lengths, callers get the unchanged text or code point
 * boundaries, not an error.
 */
#include "unicode_text.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace wordlark {

namespace {

// The top bit of each of eight bytes. ASCII leaves it clear, so one AND tests all eight, whatever
// the byte order.
constexpr std::uint64_t highBits = 0x8080808080808080ULL;

// Index of the first byte at or after `from` that is not ASCII, or text.size().
std::size_t asciiRunEnd(std::string_view text, std::size_t from)
{
    std::size_t i = from;
    while (i + 8 <= text.size()) {
        std::uint64_t chunk;
        // Copied because the position may not be aligned for a 64-bit read.
        std::memcpy(&chunk, text.data() + i, sizeof chunk);
        if (chunk & highBits)
            break;
        i += 8;
    }
    // Finds the exact byte inside the chunk that ended the loop above, or walks the last seven or
    // fewer bytes.
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

// Owns an ICU UText over UTF-8 bytes that must outlive it.
class Utf8Text {
public:
    explicit Utf8Text(std::string_view text)
    {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&m_text, text.data(), static_cast<int64_t>(text.size()), &status);
        m_open = U_SUCCESS(status);
    }
    ~Utf8Text() { utext_close(&m_text); }
    Utf8Text(const Utf8Text&) = delete;
    Utf8Text& operator=(const Utf8Text&) = delete;

    UText* get() { return m_open ? &m_text : nullptr; }

private:
    UText m_text = UTEXT_INITIALIZER;
    bool m_open = false;
};

// Grapheme cluster boundaries. Creating an ICU break iterator is costly, so
// each thread keeps one and points it at new text for every question.
class CharacterBreaks {
public:
    static CharacterBreaks& forThisThread()
    {
        // An iterator carries its current text and position as state, so threads cannot share one.
        thread_local CharacterBreaks breaks;
        return breaks;
    }

    bool isBoundary(std::string_view text, std::size_t offset)
    {
        // Both ends count as boundaries; this also keeps the fallback from reading text[offset]
        // past the end.
        if (offset == 0 || offset >= text.size())
            return true;
        Utf8Text utf8(text);
        if (!attach(text, utf8))
            return isCodePointBoundary(text, offset);
        // The offset fits, since attach() turns away texts longer than INT32_MAX. Over UTF-8, ICU
        // counts in bytes.
        return m_iterator->isBoundary(static_cast<int32_t>(offset));
    }

    std::size_t lastBoundaryBefore(std::string_view text)
    {
        if (text.empty())
            return 0;
        Utf8Text utf8(text);
        if (!attach(text, utf8))
            return previousCodePoint(text);
        // Gives the start of the last character: 0 for "e" + U+0301, which is three bytes but one
        // character.
        const int32_t boundary = m_iterator->preceding(static_cast<int32_t>(text.size()));
        return boundary == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(boundary);
    }

private:
    CharacterBreaks()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_iterator.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            m_iterator.reset();
    }

    bool attach(std::string_view text, Utf8Text& utf8)
    {
        // A false result sends both callers to their code point fallback.
        if (!m_iterator || utf8.get() == nullptr || text.size() > INT32_MAX)
            return false;
        UErrorCode status = U_ZERO_ERROR;
        m_iterator->setText(utf8.get(), status);
        return U_SUCCESS(status);
    }

    // Without ICU's break data, code points are the best characters left.
    static bool isCodePointBoundary(std::string_view text, std::size_t offset)
    {
        return !U8_IS_TRAIL(static_cast<unsigned char>(text[offset]));
    }

    static std::size_t previousCodePoint(std::string_view text)
    {
        // Needs non-empty text, or the subtraction wraps. For the bytes 61 C3 A9, i goes from 2 to
        // the lead byte at 1.
        std::size_t i = text.size() - 1;
        while (i > 0 && U8_IS_TRAIL(static_cast<unsigned char>(text[i])))
            --i;
        return i;
    }

    std::unique_ptr<icu::BreakIterator> m_iterator;
};

// In ASCII text every byte is a character of its own, except that CR LF is
// one character.
bool asciiBeginsWith(std::string_view text, std::string_view prefix)
{
    if (!text.starts_with(prefix))
        return false;
    // The prefix must not be empty here because of back(). "a\r" begins "a\rb" but not "a\r\n",
    // where it would split the CR LF.
    return text.size() == prefix.size() || prefix.back() != '\r' || text[prefix.size()] != '\n';
}

} // namespace

bool isAscii(std::string_view text)
{
    return asciiRunEnd(text, 0) == text.size();
}

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t length = text.size();
    std::size_t i = asciiRunEnd(text, 0);
    while (i < length) {
        UChar32 c;
        // Moves i past the sequence and makes c negative when it is ill-formed.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
        // The fast scan resumes only after an ASCII character, so runs of other scripts don't pay
        // for it at each step.
        if (c < 0x80)
            i = asciiRunEnd(text, i);
    }
    return true;
}

std::string canonicalForm(std::string_view text)
{
    if (isAscii(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || text.size() > INT32_MAX)
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    icu::StringByteSink<std::string> sink(&result);
    nfc->normalizeUTF8(0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                       nullptr, status);
    if (U_FAILURE(status))
        return std::string(text);
    return result;
}

bool beginsWithCharacters(std::string_view text, std::string_view prefix)
{
    if (prefix.empty())
        return true;
    if (isAscii(prefix) && isAscii(text))
        return asciiBeginsWith(text, prefix);
    // Compare composed forms, then make sure the prefix does not end inside
    // one of the text's characters (as "e" would inside "é").
    const std::string composedText = canonicalForm(text);
    const std::string composedPrefix = canonicalForm(prefix);
    if (!std::string_view(composedText).starts_with(composedPrefix))
        return false;
    // Matching bytes are not enough: "x" + U+0301 has no composed form, so "x" matches its first
    // byte, yet offset 1 lies inside the character.
    return CharacterBreaks::forThisThread().isBoundary(composedText, composedPrefix.size());
}

std::size_t lengthWithoutLastCharacter(std::string_view text)
{
    if (text.empty())
        return 0;
    if (isAscii(text))
        return text.ends_with("\r\n") ? text.size() - 2 : text.size() - 1;
    return CharacterBreaks::forThisThread().lastBoundaryBefore(text);
}

std::string foldedCase(std::string_view text)
{
    if (isAscii(text)) {
        std::string lower(text);
        for (char& c : lower) {
            // Done by hand because tolower() depends on the C locale.
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        return lower;
    }
    if (text.size() > INT32_MAX)
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    std::string folded;
    folded.reserve(text.size());
    icu::StringByteSink<std::string> sink(&folded);
    icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT,
                           icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink,
                           nullptr, status);
    if (U_FAILURE(status))
        return std::string(text);
    // Folding can undo composition: U+0390 folds to three code points, which this joins again.
    return canonicalForm(folded);
}

} // namespace wordlark
