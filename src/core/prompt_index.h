#pragma once

#include "posix_handles.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace wordlark {

// A prompt whose text holds every word searched for, with the first line
// that holds one of them (as written, blanks around it removed).
struct PromptSearchMatch {
    std::string keyword;
    std::string line;

    friend bool operator==(const PromptSearchMatch&, const PromptSearchMatch&) = default;
};

// The texts of a prompt folder's prompts, case-folded for searching, kept
// between searches and brought up to date in two steps: scan() lists the
// folder and its sub-folders and notes which files are new or changed (by
// size, modification time and file identity), readSome() reads them a share
// at a time. The listing watches every folder it lists (inotify), and a
// scan with no change reported since lists nothing; without watches (a link
// to a file, the watch limit reached) every scan lists again. A prompt is what its keyword pastes:
// keyword.md before keyword.txt, in the sub-folders the resolver lets a keyword reach. Files that
// are not UTF-8 text, or larger than PromptReader::sizeLimit, are left out (and not read again
// until they change).
class PromptIndex {
public:
    // Lists the folder anew; a different folder than last time starts over.
    void scan(const std::filesystem::path& folder);
    // Reads files left to read until none is left or a budget is spent; true
    // when none is left.
    bool readSome(std::size_t fileBudget, std::uintmax_t byteBudget);
    bool upToDate() const { return m_unread.empty(); }

    // Every prompt whose text holds all the words (each already folded with
    // foldedCase), in keyword order (by code point). No words match nothing.
    std::vector<PromptSearchMatch> search(const std::vector<std::string>& foldedWords) const;

    // Whether the folder or one of its sub-folders holds a prompt file,
    // without reading any.
    static bool containsPrompt(const std::filesystem::path& folder);

private:
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;

        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    struct Entry {
        std::filesystem::path file;
        FileIdentity identity;
        FileIdentity identityRead; // of the file last read
        bool markdown = false;
        bool searchable = false; // read, and UTF-8 text within the limit
        bool changed = false;
        std::uint64_t scan = 0; // the last scan that found it
        std::string text;
        std::string foldedText;
    };

    // Whether the watches reported anything since they were read last.
    bool changesReported() const;
    // A prompt file the scan found: kept, or noted as new or changed.
    void found(std::string_view keyword, bool markdown, const FileIdentity& identity,
               const std::filesystem::path& listed, std::string_view name);

    std::filesystem::path m_folder;
    // Looked up by a keyword's text without copying it.
    struct KeywordHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view keyword) const
        {
            return std::hash<std::string_view>{}(keyword);
        }
    };
    std::unordered_map<std::string, Entry, KeywordHash, std::equal_to<>> m_entries; // by keyword
    std::vector<std::string> m_unread; // keywords whose file is to be read
    std::uint64_t m_scan = 0;
    // Watches on every folder of the last listing; none when one could not
    // be watched, and then every scan lists the folder again.
    FileDescriptor m_watch;
};

} // namespace wordlark
