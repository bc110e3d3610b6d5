/*
 * Checks sortByKey against std::sort on hand-picked, random and equal keys. Every test goes
 * through expectSorted, which pairs each key with its position, sorts the pairs and compares the
 * outcome. The order of indices among equal keys is left open.
 */
#include "key_sort.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace wordlark {
namespace {

// Sorts the keys and checks the result against std::sort: keys in byte
// order, and every index still there once.
void expectSorted(const std::vector<std::string>& keys)
{
    std::vector<KeyedIndex> entries;
    for (std::size_t i = 0; i < keys.size(); ++i)
        entries.push_back({keys[i], static_cast<std::uint32_t>(i)});

    sortByKey(entries);

    // std::string compares bytes as unsigned, so "\x7F" comes before "\xFF" here, and a key before
    // any longer key that begins with it.
    std::vector<std::string> expected = keys;
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> sorted;
    std::vector<std::uint32_t> indices;
    for (const KeyedIndex& entry : entries) {
        // Catches a key that was moved without its index.
        ASSERT_EQ(entry.key, keys[entry.index]);
        sorted.emplace_back(entry.key);
        indices.push_back(entry.index);
    }
    EXPECT_EQ(sorted, expected);
    std::sort(indices.begin(), indices.end());
    // Once sorted, the indices must read 0, 1, 2 and so on; a lost or doubled one breaks the run.
    for (std::size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], i);
}

TEST(SortByKey, SortsSmallAndEdgeCaseLists)
{
    expectSorted({});
    expectSorted({"only"});
    expectSorted({"b", "a"});
    expectSorted({"", "a", "", "ab", "a", "\xFF", "\x7F", "\xC3\xA9", "e\xCC\x81", "Z", "z"});
    // Zero bytes and keys that end exactly at a multiple of seven bytes.
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes; a plain literal would end at the first, making "abc\0"
    // the same key as "abc".
    expectSorted({"abcdefg"s, "abcdefg\0"s, "abcdef"s, "abcdefgh"s, "abc\0"s, "abc"s, "abc\0\0"s,
                  "abcdefghijklmn"s, "abcdefghijklm"s, "abcdefghijklmn\0"s, ""s, "\0"s});
}

TEST(SortByKey, AgreesWithStdSortOnManyKeysWithSharedBeginnings)
{
    std::mt19937 random(20240611);
    // The length is given because the fourth character is a zero byte.
    const std::string alphabet = std::string("ab-\0\x01\x80\xFF", 7);
    for (int round = 0; round < 50; ++round) {
        std::vector<std::string> keys;
        const int count = std::uniform_int_distribution<int>(0, 400)(random);
        for (int i = 0; i < count; ++i) {
            // The prefix has 13 bytes, so such keys first differ at the fourteenth byte or later.
            std::string key = i % 3 == 0 ? "review-short-" : "";
            const int length = std::uniform_int_distribution<int>(0, 8)(random);
            for (int j = 0; j < length; ++j)
                key += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() -
                                                                                  1)(random)];
            keys.push_back(key);
        }
        expectSorted(keys);
    }
}

TEST(SortByKey, HandlesManyEqualKeys)
{
    expectSorted(std::vector<std::string>(1000, "same"));
    std::vector<std::string> keys(1000, "");
    expectSorted(keys);
}

} // namespace
} // namespace wordlark
