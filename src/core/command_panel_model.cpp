#include "command_panel_model.h"

#include "app_logger.h"
#include "keyword.h"
#include "paste_service.h"
#include "platform.h"
#include "workspace_port.h"

#include <cstddef>
#include <variant>

namespace wordlark {

namespace {

const std::string exitCommand = "exit";
constexpr std::size_t listedCandidates = 6;

// The folder as the user knows it: its path without a trailing separator.
std::string folderPathText(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

void log(const std::string& line)
{
    AppLogger::shared().log(line);
}

std::string candidatesMessage(const std::vector<std::string>& candidates)
{
    std::string message = std::to_string(candidates.size()) + " commands: ";
    for (std::size_t i = 0; i < candidates.size() && i < listedCandidates; ++i) {
        if (i > 0)
            message += "  ";
        message += candidates[i];
    }
    return message;
}

} // namespace

CommandPanelModel::CommandPanelModel() : m_pasteService(PasteService::create()) {}

CommandPanelModel::~CommandPanelModel() = default;

void CommandPanelModel::setKeyword(std::string keyword)
{
    m_objectWillChange.notify();
    m_keyword = std::move(keyword);
}

void CommandPanelModel::setMessage(std::string message)
{
    m_objectWillChange.notify();
    m_message = std::move(message);
}

void CommandPanelModel::run()
{
    const Keyword keyword(m_keyword);
    const std::string& command = keyword.text();
    const std::filesystem::path folder = m_folderStore.folder();
    log("run command: " + command);

    if (command == exitCommand) {
        log("command exit");
        if (m_onFinished)
            m_onFinished();
        return;
    }

    const PromptResolver::Result resolved = m_resolver.resolve(keyword, folder);
    if (const auto* error = std::get_if<PromptResolveError>(&resolved)) {
        switch (error->kind) {
        case PromptResolveError::Kind::emptyKeyword:
            setMessage("Enter a keyword.");
            log("run failed: empty keyword");
            break;
        case PromptResolveError::Kind::invalidKeyword:
            setMessage("Invalid keyword.");
            log("run failed: invalid keyword");
            break;
        case PromptResolveError::Kind::notFound:
            setMessage("No prompt found: " + error->keyword + " in " + folderPathText(folder));
            log("run failed: not found " + error->keyword);
            break;
        }
        return;
    }
    const auto& file = std::get<std::filesystem::path>(resolved);

    const PromptReader::Result read = m_reader.read(file);
    if (const auto* error = std::get_if<PromptReadError>(&read)) {
        setMessage("Could not read prompt file for: " + command);
        log("run failed: could not read " + command);
        if (error->kind == PromptReadError::Kind::tooLarge)
            log("prompt file too large: " + std::to_string(error->size) + " bytes, the limit is " +
                std::to_string(PromptReader::sizeLimit));
        return;
    }

    if (!m_accessibility.isTrusted(true)) {
        setMessage("Accessibility permission is required to paste automatically.");
        log("run failed: accessibility not allowed");
        return;
    }

    // A target closed while the panel was open is as good as none: its
    // activation would fail and the paste would land nowhere.
    if (!m_targetApplication || !Platform::workspace().isOpen(*m_targetApplication)) {
        setMessage("Could not find target application. Open Wordlark from the app you want to "
                   "paste into.");
        log("run failed: target application missing");
        return;
    }

    const std::string& text = std::get<std::string>(read);
    m_clipboard.copy(text);
    m_pasteService->paste(*m_targetApplication, text);
    setMessage("Pasted: " + file.filename().string());
    log("run succeeded: " + command);
    if (m_onFinished)
        m_onFinished();
}

void CommandPanelModel::complete()
{
    const Keyword typed(m_keyword);
    if (!m_completionCycleCandidates.empty() && typed.text() == m_completionCycleInput)
        continueCompletionCycle();
    else
        startCompletion(typed);
}

void CommandPanelModel::continueCompletionCycle()
{
    const auto count = static_cast<long>(m_completionCycleCandidates.size());
    m_completionCycleIndex = (m_completionCycleIndex + 1) % count;
    setKeyword(m_completionCycleCandidates[static_cast<std::size_t>(m_completionCycleIndex)]);
    m_completionCycleInput = m_keyword;
    setMessage(std::to_string(m_completionCycleIndex + 1) + "/" + std::to_string(count) + ": " +
               m_keyword);
    log("complete cycle: selected=" + m_keyword);
}

void CommandPanelModel::startCompletion(const Keyword& typed)
{
    PromptCompletionResult result = m_completer.complete(typed, m_folderStore.folder());
    const std::size_t count = result.candidates.size();
    m_completionCycleCandidates = std::move(result.candidates);
    m_completionCycleIndex = -1;
    setKeyword(result.completedKeyword);
    m_completionCycleInput = m_keyword;
    log("complete: input=" + typed.text() + " completed=" + result.completedKeyword +
        " candidates=" + std::to_string(count));

    if (count == 0) {
        setMessage("No completion candidates in " + folderPathText(m_folderStore.folder()));
    } else if (count == 1) {
        // Nothing to cycle through: the next Tab completes anew.
        const std::string only = m_completionCycleCandidates.front();
        m_completionCycleCandidates.clear();
        setMessage("1 command: " + only);
    } else {
        setMessage(candidatesMessage(m_completionCycleCandidates));
    }
}

void CommandPanelModel::reset()
{
    setKeyword({});
    setMessage({});
    m_completionCycleInput.clear();
    m_completionCycleCandidates.clear();
    m_completionCycleIndex = -1;
}

} // namespace wordlark
