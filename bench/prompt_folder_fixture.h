#pragma once

// The prompt folder the completion and search benchmarks share: made once
// per run under the temporary directory and removed at exit.

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace wordlark::bench {

namespace fs = std::filesystem;

constexpr int promptFileCount = 10'000;
constexpr int bothExtensionsCount = 1'000; // keywords with .md and .txt
constexpr int otherFileCount = 2'000;

// 10,000 prompt files (9,000 keywords, 1,000 of them as .md and .txt) and
// 2,000 files with other extensions, made once and removed at exit.
class PromptFolder {
public:
    static const fs::path& path()
    {
        static const PromptFolder folder;
        return folder.m_path;
    }

private:
    PromptFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "wordlark-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
        const int keywordCount = promptFileCount - bothExtensionsCount;
        for (int i = 0; i < promptFileCount; ++i) {
            const int keyword = i % keywordCount;
            const bool md = (i < keywordCount) == (keyword % 2 == 0);
            touch(stem(keyword) + (md ? ".md" : ".txt"));
        }
        static constexpr std::array<const char*, 8> otherExtensions{
            ".json", ".png", ".MD", ".md.bak", ".markdown", ".pdf", ".Txt", ""};
        for (int i = 0; i < otherFileCount; ++i)
            touch(stem(i) + otherExtensions[i % otherExtensions.size()]);
    }
    ~PromptFolder()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    // Keywords as people write them: a topic, a detail and a number; one in
    // fifty has letters outside ASCII.
    static std::string stem(int index)
    {
        static constexpr std::array<const char*, 20> topics{
            "review",  "report", "reply",  "summary", "translate", "email",   "meeting",
            "outline", "draft",  "fix",    "explain", "refactor",  "test",    "commit",
            "release", "notes",  "agenda", "invite",  "thanks",    "feedback"};
        static constexpr std::array<const char*, 5> details{"short", "formal", "team", "client",
                                                            "r\u00E9sum\u00E9"};
        const bool unicode = index % 50 == 0;
        return std::string(topics[index % topics.size()]) + "-" +
               details[unicode ? 4 : (index / 20) % 4] + "-" + std::to_string(index);
    }

    // A few lines of text, as a prompt has, that differ from file to file.
    void touch(const std::string& name) const
    {
        static constexpr std::array<const char*, 6> words{"careful",  "brief",    "polite",
                                                          "thorough", "friendly", "precise"};
        const std::size_t n = std::hash<std::string>{}(name);
        std::ofstream(m_path / name)
            << "You are a " << words[n % words.size()] << " assistant.\n"
            << "Write a reply about " << name << " for the team.\n"
            << "Keep it " << words[(n / 7) % words.size()] << " and under 200 words.\n"
            << "Mention the deadline, the owner and the next step.\n"
            << "Sign it with the usual closing line.\n";
    }

    fs::path m_path;
};

} // namespace wordlark::bench
