#pragma once

#include "accessibility_permission_service.h"
#include "clipboard_service.h"
#include "keyword.h"
#include "paste_service.h"
#include "preference_keys.h"
#include "prompt_folder_store.h"
#include "prompt_reader.h"
#include "prompt_resolver.h"
#include "prompt_template.h"
#include "recent_keyword_store.h"
#include "target_application.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wordlark {

// The road from a keyword to a paste, one for the panel's Return and for
// `wordlark --paste`: the keyword resolved and its file read, the permission
// to type and the target checked, the placeholders filled in, the text put on
// the clipboard and handed to the paste service. Each failure comes with the
// sentence the user is shown, and is logged.
class PromptRunService {
public:
    static constexpr std::string_view fillInFieldsKey = PreferenceKeys::fillInFields;

    // A prompt read for pasting.
    struct Prompt {
        std::string keyword; // trimmed
        std::filesystem::path file;
        std::string text;
        // The text as a template; none where it pastes as written (the
        // setting off, or nothing in it to fill in).
        std::optional<PromptTemplate> fill;
    };
    struct Failure {
        std::string message;
    };

    explicit PromptRunService(std::shared_ptr<PasteService> pasteService);

    // Whether placeholders are filled in: on unless the setting is stored as
    // false; read afresh on every call.
    static bool fillsInFields();

    // A paste may follow soon: what the clipboard holds is read now, to be
    // given back after it where the setting asks for that.
    void prepare() const;
    std::variant<Prompt, Failure> load(const Keyword& keyword) const;
    // Whether a paste can go to the target: the permission to type first,
    // then the target, which must still be open.
    std::optional<Failure> checkTarget(const std::optional<TargetApplication>& target) const;
    // The fields the user fills in before the prompt is pasted, in order;
    // none for most prompts.
    static std::vector<std::string> fieldNames(const Prompt& prompt);
    // The text to paste: the prompt's placeholders replaced, the built-ins
    // read now (the clipboard before it takes the prompt) and the fields
    // from the values; the text as written where there is nothing to fill in.
    static std::string textToPaste(const Prompt& prompt, const PromptTemplate::Values& fields);
    // Puts the text on the clipboard, hands it to the paste service with the
    // target and records the keyword among the recent ones.
    void paste(const Prompt& prompt, const TargetApplication& target, const std::string& text,
               PasteService::Done done = {}) const;

private:
    const PromptResolver m_resolver{};
    const PromptReader m_reader{};
    const PromptFolderStore m_folderStore{};
    const ClipboardService m_clipboard{};
    const AccessibilityPermissionService m_accessibility{};
    const RecentKeywordStore m_recentKeywords{};
    const std::shared_ptr<PasteService> m_pasteService;
};

} // namespace wordlark
