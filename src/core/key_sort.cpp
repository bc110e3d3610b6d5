#include "key_sort.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace wordlark {

namespace {

// Keys are compared seven bytes at a time. A chunk holds the seven bytes
// from the current depth (zero-padded), then how many bytes the key still
// has there, at most 8. Comparing chunks as numbers orders them like the keys,
// even with zero bytes inside keys; a last byte below 8 means the key ends
// within the chunk.
constexpr std::size_t chunkBytes = 7;
constexpr std::uint64_t fullChunk = 8;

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

bool isFinished(std::uint64_t chunk)
{
    return (chunk & 0xFF) < fullChunk;
}

// What the sort moves around: small, so that partitioning is cheap.
struct Slot {
    std::uint64_t chunk; // of the key at the current depth
    std::uint32_t entry;
};

// Below this size a simple insertion sort is faster than partitioning.
constexpr std::ptrdiff_t insertionSortLimit = 16;

std::uint64_t medianOfThree(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

class KeySorter {
public:
    explicit KeySorter(std::span<const KeyedIndex> entries) : m_entries(entries) {}

    // Three-way radix quicksort (Bentley and Sedgewick) on chunks: partitions
    // into smaller, equal and larger groups and moves to the next chunk only
    // within the equal group, so bytes that a group shares are not compared
    // again. The two smaller groups are sorted by recursion and the largest
    // by the loop, so the stack stays within log2(n) frames. The chunks of
    // [first, last) at `depth` are loaded.
    void sort(Slot* first, Slot* last, std::size_t depth) const
    {
        while (last - first > insertionSortLimit) {
            const std::uint64_t pivot =
                medianOfThree(first->chunk, first[(last - first) / 2].chunk, (last - 1)->chunk);
            Slot* less = first;
            Slot* greater = last;
            for (Slot* i = first; i < greater;) {
                if (i->chunk < pivot)
                    std::swap(*less++, *i++);
                else if (i->chunk > pivot)
                    std::swap(*i, *--greater);
                else
                    ++i;
            }

            struct Group {
                Slot* first;
                Slot* last;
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
                sort(groups[g].first, groups[g].last, groups[g].depth);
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

    void loadChunks(Slot* first, Slot* last, std::size_t depth) const
    {
        for (Slot* s = first; s < last; ++s)
            s->chunk = chunkAt(m_entries[s->entry].key, depth);
    }

private:
    bool less(const Slot& a, const Slot& b, std::size_t depth) const
    {
        if (a.chunk != b.chunk)
            return a.chunk < b.chunk;
        if (isFinished(a.chunk))
            return false;
        return m_entries[a.entry].key.substr(depth + chunkBytes) <
               m_entries[b.entry].key.substr(depth + chunkBytes);
    }

    void insertionSort(Slot* first, Slot* last, std::size_t depth) const
    {
        for (Slot* i = first + 1; i < last; ++i) {
            const Slot moving = *i;
            Slot* j = i;
            while (j > first && less(moving, *(j - 1), depth)) {
                *j = *(j - 1);
                --j;
            }
            *j = moving;
        }
    }

    std::span<const KeyedIndex> m_entries;
};

} // namespace

void sortByKey(std::span<KeyedIndex> entries)
{
    std::vector<Slot> slots(entries.size());
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].entry = static_cast<std::uint32_t>(i);
    const KeySorter sorter(entries);
    sorter.loadChunks(slots.data(), slots.data() + slots.size(), 0);
    sorter.sort(slots.data(), slots.data() + slots.size(), 0);

    std::vector<KeyedIndex> sorted;
    sorted.reserve(entries.size());
    for (const Slot& slot : slots)
        sorted.push_back(entries[slot.entry]);
    std::copy(sorted.begin(), sorted.end(), entries.begin());
}

} // namespace wordlark
