#pragma once

#include <filesystem>

namespace wordlark {

// Turns the promptFolderPath setting into the prompt folder: the stored path
// exactly as stored, or $HOME/Documents/prompts when nothing (or the empty
// text) is stored. Never touches the file system.
class PromptFolderStore {
public:
    std::filesystem::path folder() const;
    // Whether folder() is the default one, no folder being chosen.
    bool isDefault() const;
};

} // namespace wordlark
