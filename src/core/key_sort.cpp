#include "key_sort.h"

#include <algorithm>
#include <utility>

namespace wordlark {

namespace {

// Keys are compared seven bytes at a time. A chunk holds the seven bytes
// from the current depth (zero-padded), then how many bytes the key still
// has there, at most 8. Comparing chunks as numbers orders them like the keys,
// even with zero bytes inside keys; a last byte below 8 means the key ends
// within the chunk.
constexpr std::size_t chunkBytes = 7;
constexpr std::uint64_t fullChunk = 8;

// While sorting, scratch holds the chunk of the key at the current depth.
using Entry = KeyedIndex;

std::uint64_t chunkAt(std::string_view key, std::size_t depth)
{
    std::uint64_t chunk = 0;
    const std::size_t remaining = key.size() > depth ? key.size() - depth : 0;
    const std::size_t count = std::min(remaining, chunkBytes);
    for (std::size_t i = 0; i < count; ++i)
        chunk |= std::uint64_t{static_cast<unsigned char>(key[depth + i])}
                 << (8 * (chunkBytes - i));
    return chunk | std::min<std::uint64_t>(remaining, fullChunk);
}

void loadChunks(Entry* first, Entry* last, std::size_t depth)
{
    for (Entry* e = first; e < last; ++e)
        e->scratch = chunkAt(e->key, depth);
}

bool isFinished(std::uint64_t chunk)
{
    return (chunk & 0xFF) < fullChunk;
}

// Entries whose chunks at `depth` are loaded.
bool lessFrom(const Entry& a, const Entry& b, std::size_t depth)
{
    if (a.scratch != b.scratch)
        return a.scratch < b.scratch;
    if (isFinished(a.scratch))
        return false;
    return a.key.substr(depth + chunkBytes) < b.key.substr(depth + chunkBytes);
}

// Below this size a simple insertion sort is faster than partitioning.
constexpr std::ptrdiff_t insertionSortLimit = 16;

void insertionSort(Entry* first, Entry* last, std::size_t depth)
{
    for (Entry* i = first + 1; i < last; ++i) {
        const Entry moving = *i;
        Entry* j = i;
        while (j > first && lessFrom(moving, *(j - 1), depth)) {
            *j = *(j - 1);
            --j;
        }
        *j = moving;
    }
}

std::uint64_t medianOfThree(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Three-way radix quicksort (Bentley and Sedgewick) on chunks: partitions
// into smaller, equal and larger groups and moves to the next chunk only
// within the equal group, so bytes that a group shares are not compared
// again. The two smaller groups are sorted by recursion and the largest by
// the loop, so the stack stays within log2(n) frames.
void radixQuicksort(Entry* first, Entry* last, std::size_t depth)
{
    while (last - first > insertionSortLimit) {
        const std::uint64_t pivot =
            medianOfThree(first->scratch, first[(last - first) / 2].scratch, (last - 1)->scratch);
        Entry* less = first;
        Entry* greater = last;
        for (Entry* i = first; i < greater;) {
            if (i->scratch < pivot)
                std::swap(*less++, *i++);
            else if (i->scratch > pivot)
                std::swap(*i, *--greater);
            else
                ++i;
        }

        struct Group {
            Entry* first;
            Entry* last;
            std::size_t depth;
        };
        // Keys that end in the pivot chunk are equal: that group is done.
        Group groups[3] = {{first, less, depth},
                           {less, isFinished(pivot) ? less : greater, depth + chunkBytes},
                           {greater, last, depth}};
        std::sort(std::begin(groups), std::end(groups), [](const Group& a, const Group& b) {
            return a.last - a.first < b.last - b.first;
        });
        for (int g = 0; g < 2; ++g) {
            if (groups[g].depth != depth)
                loadChunks(groups[g].first, groups[g].last, groups[g].depth);
            radixQuicksort(groups[g].first, groups[g].last, groups[g].depth);
        }
        if (groups[2].depth != depth)
            loadChunks(groups[2].first, groups[2].last, groups[2].depth);
        first = groups[2].first;
        last = groups[2].last;
        depth = groups[2].depth;
    }
    if (last - first > 1)
        insertionSort(first, last, depth);
}

} // namespace

void sortByKey(std::span<KeyedIndex> entries)
{
    loadChunks(entries.data(), entries.data() + entries.size(), 0);
    radixQuicksort(entries.data(), entries.data() + entries.size(), 0);
}

} // namespace wordlark
