#pragma once

#include "keyword.h"
#include "prompt_folder_store.h"
#include "prompt_resolver.h"

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace wordlark {

// Saves new prompts in the prompt folder, KEYWORD.md, under the rules for
// keywords that running them follows (PromptResolver): never over a prompt
// the keyword names already (its .md or its .txt), never outside the folder.
// Sub-folders the keyword names are made when missing.
class PromptFileStore {
public:
    // Why nothing was saved, as the user is told.
    struct Refusal {
        std::string message;
    };
    // The text to save, asked for once the keyword is known to take a new
    // prompt, or why there is none.
    using TextSource = std::function<std::variant<std::string, Refusal>()>;

    // The file saved, or why none was. Logged either way.
    std::variant<std::filesystem::path, Refusal> create(const Keyword& keyword,
                                                        const TextSource& text) const;

private:
    const PromptResolver m_resolver{};
    const PromptFolderStore m_folderStore{};
};

} // namespace wordlark
