#pragma once

#include "observer_list.h"
#include "prompt_completer.h"
#include "prompt_folder_store.h"
#include "prompt_reader.h"
#include "prompt_resolver.h"
#include "prompt_run_service.h"
#include "prompt_search_service.h"
#include "recent_keyword_store.h"
#include "target_application.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wordlark {

class PasteService;

// The state and logic behind the command panel: the keyword being typed, the
// message line under it, running a keyword (Return) and completing it (Tab),
// searching the prompts' texts ("/" and words), recalling the keywords that
// last pasted (Up in an empty field), and the list and preview under it.
// A prompt with fields to fill in is pasted only after them: Return shows one
// field per name, Tab and Shift+Tab move between them and Return pastes.
class CommandPanelModel {
public:
    using Action = std::function<void()>;

    // A search result as the list under the field shows it.
    struct ListItem {
        std::string keyword;
        std::string detail; // the first line that holds a word searched for

        friend bool operator==(const ListItem&, const ListItem&) = default;
    };

    // A blank of the prompt being filled in, with what the user typed.
    struct Field {
        std::string name;
        std::string value;

        friend bool operator==(const Field&, const Field&) = default;
    };

    // What the empty field shows.
    static constexpr std::string_view placeholder = "Keyword, Tab to complete, / to search";
    // Lines of the selected prompt the preview shows at most.
    static constexpr std::size_t previewLines = 3;

    // Pastes through the service given, or one of its own.
    explicit CommandPanelModel(std::shared_ptr<PasteService> pasteService = nullptr);
    ~CommandPanelModel();
    CommandPanelModel(const CommandPanelModel&) = delete;
    CommandPanelModel& operator=(const CommandPanelModel&) = delete;

    // Announced before every assignment to keyword or message, also of an
    // equal value; the view redraws from the values stored afterwards.
    ObserverList<>& objectWillChange() { return m_objectWillChange; }

    const std::string& keyword() const { return m_keyword; }
    void setKeyword(std::string keyword);
    const std::string& message() const { return m_message; }
    void setMessage(std::string message);

    const std::optional<TargetApplication>& targetApplication() const
    {
        return m_targetApplication;
    }
    void setTargetApplication(std::optional<TargetApplication> target)
    {
        m_targetApplication = std::move(target);
    }

    // Called when a run has handed the text to the paste service, and for "exit".
    const Action& onFinished() const { return m_onFinished; }
    void setOnFinished(Action action) { m_onFinished = std::move(action); }
    // Stored for the view, which calls it when the user cancels.
    const Action& onCancelled() const { return m_onCancelled; }
    void setOnCancelled(Action action) { m_onCancelled = std::move(action); }

    // The search results (or nothing), the one selected (-1: none), and the
    // first lines of the prompt selected in the list or by Tab.
    const std::vector<ListItem>& listItems() const { return m_listItems; }
    long selectedIndex() const { return m_selectedIndex; }
    const std::string& preview() const { return m_preview; }

    // The fields of the prompt being filled in, none otherwise, and the one
    // that has the keyboard.
    const std::vector<Field>& fields() const { return m_fields; }
    long currentField() const { return m_currentField; }
    bool isFillingIn() const { return !m_fields.empty(); }

    // The user changed the field's text: a text that starts with "/" is a
    // search, and a recall ends.
    void edit(std::string text);
    // Return: runs the keyword, or, while filling in, pastes with the fields.
    void run();
    // Tab: completes the keyword, or moves to the next field.
    void complete();
    // Shift+Tab: moves to the previous field; otherwise as Tab.
    void completeBackward();
    // The user typed into a field, or moved the keyboard to it.
    void editField(std::size_t index, std::string value);
    void selectField(std::size_t index);
    // Shows the fields of a prompt read already (for the command line), as
    // Return does for the keyword; the target must have been checked.
    void fillIn(PromptRunService::Prompt prompt);
    // Up and Down: move through the search results, or through the recent
    // keywords from an empty field (Down past the newest empties it again).
    void up();
    void down();
    void reset();
    // The panel is shown: a paste may follow.
    void prepareRun() const { m_runService.prepare(); }
    // Says what the panel offers when there is nothing to use yet: a prompt
    // folder that is missing (the default one is made) or holds no prompt.
    void welcome();
    // Whether the message is what welcome() said.
    bool showsWelcome() const { return !m_message.empty() && m_message == m_welcomeMessage; }

private:
    void continueCompletionCycle();
    void startCompletion(const Keyword& typed);
    void runPrompt(const std::string& command);
    void pasteFilledIn();
    void paste(const PromptRunService::Prompt& prompt, const PromptTemplate::Values& fields);
    void moveField(long step);
    void search();
    void showSearchResults(std::vector<PromptSearchMatch> matches);
    void select(long index);
    void recall(long index);
    void clearList();
    void setPreview(std::string preview);
    void previewKeyword(const std::string& keyword);

    ObserverList<> m_objectWillChange;
    std::string m_keyword;
    std::string m_message;
    std::optional<TargetApplication> m_targetApplication;
    Action m_onFinished;
    Action m_onCancelled;

    const PromptResolver m_resolver{};
    const PromptCompleter m_completer{};
    const PromptReader m_reader{};
    const PromptFolderStore m_folderStore{};
    const PromptRunService m_runService;
    const RecentKeywordStore m_recentKeywords{};
    PromptSearchService m_searchService;

    std::vector<ListItem> m_listItems;
    long m_selectedIndex = -1;
    std::string m_preview;
    bool m_searching = false;
    std::vector<std::string> m_recalled;
    long m_recallIndex = -1;
    std::string m_welcomeMessage;

    std::optional<PromptRunService::Prompt> m_fillingIn;
    std::vector<Field> m_fields;
    long m_currentField = -1;

    std::string m_completionCycleInput;
    std::vector<std::string> m_completionCycleCandidates;
    long m_completionCycleIndex = -1;
};

} // namespace wordlark
