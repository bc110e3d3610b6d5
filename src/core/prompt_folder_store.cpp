#include "prompt_folder_store.h"

#include "platform.h"
#include "preference_keys.h"
#include "preferences.h"
#include "user_directories.h"

namespace wordlark {

std::filesystem::path PromptFolderStore::folder() const
{
    // The stored text is the folder chooser's path, taken as it is: a tilde or
    // a relative path is not interpreted here.
    const auto stored = Platform::preferences().stringValue(PreferenceKeys::promptFolderPath);
    if (stored && !stored->empty())
        return *stored;
    return UserDirectories::home() / "Documents/prompts";
}

bool PromptFolderStore::isDefault() const
{
    const auto stored = Platform::preferences().stringValue(PreferenceKeys::promptFolderPath);
    return !stored || stored->empty();
}

} // namespace wordlark
