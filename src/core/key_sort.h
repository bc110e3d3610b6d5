#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wordlark {

// A sort key with the index of whatever it stands for.
struct KeyedIndex {
    std::string_view key;
    std::uint32_t index = 0;
    std::uint64_t scratch = 0; // working space of sortByKey, meaningless outside it
};

// Sorts by key in byte order (for UTF-8, code point order). Entries with equal
// keys end up next to each other in no particular order. Many keys that share
// long beginnings, as file names do, cost little: no byte is compared twice
// once a group is known to share it.
void sortByKey(std::span<KeyedIndex> entries);

} // namespace wordlark
