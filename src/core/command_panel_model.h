#pragma once

#include "accessibility_permission_service.h"
#include "clipboard_service.h"
#include "observer_list.h"
#include "prompt_completer.h"
#include "prompt_folder_store.h"
#include "prompt_reader.h"
#include "prompt_resolver.h"
#include "target_application.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wordlark {

class PasteService;

// The state and logic behind the command panel: the keyword being typed, the
// message line under it, running a keyword (Return) and completing it (Tab).
class CommandPanelModel {
public:
    using Action = std::function<void()>;

    CommandPanelModel();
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

    void run();
    void complete();
    void reset();

private:
    void continueCompletionCycle();
    void startCompletion(const Keyword& typed);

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
    const ClipboardService m_clipboard{};
    const AccessibilityPermissionService m_accessibility{};
    const std::shared_ptr<PasteService> m_pasteService;

    std::string m_completionCycleInput;
    std::vector<std::string> m_completionCycleCandidates;
    long m_completionCycleIndex = -1;
};

} // namespace wordlark
