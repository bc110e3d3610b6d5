/*
 * Keeps the panel in one of three modes, which decide what each key does: a plain keyword, a
 * search (the keyword starts with a slash) or filling in (m_fields is not empty). Return enters
 * through run, which loads the prompt, checks the target and then pastes at once or shows the
 * fields, and a second Return pastes with their values. Tab, Up and Down test the mode first and
 * work on separate state: the completion cycle, the result list, the recalled keywords or the
 * current field. Pasting leaves the fields in place; reset puts the panel back into its plain
 * mode.
 */
#include "command_panel_model.h"

#include "app_logger.h"
#include "keyword.h"
#include "paste_service.h"
#include "platform.h"
#include "prompt_index.h"
#include "user_files.h"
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
    // The size test keeps the root folder: "/" stays "/", while "/home/notes//" becomes
    // "/home/notes".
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
    // The count in front covers all candidates, the list only the first six: with eight the text
    // starts with "8 commands: " and names six.
    for (std::size_t i = 0; i < candidates.size() && i < listedCandidates; ++i) {
        if (i > 0)
            message += "  ";
        message += candidates[i];
    }
    return message;
}

bool isSearch(std::string_view text)
{
    // The test reads the text as Keyword gives it, the same form search() takes its query from, so
    // a true answer also means that cutting off the first character there is valid.
    return Keyword(text).text().starts_with('/');
}

// The first lines of a text, for the preview.
std::string firstLines(std::string_view text, std::size_t count)
{
    std::size_t end = 0;
    for (std::size_t line = 0; line < count && end != std::string_view::npos; ++line) {
        // After the first pass the search starts one past the line break found last. For
        // "a\nb\nc\nd" and a count of 3, end goes 1, 3, 5 and the result is "a\nb\nc". A text with
        // fewer lines drives end to npos, which ends the loop and makes substr take it whole.
        end = text.find('\n', line == 0 ? 0 : end + 1);
    }
    std::string lines(text.substr(0, end));
    while (!lines.empty() && (lines.back() == '\n' || lines.back() == '\r'))
        lines.pop_back();
    return lines;
}

} // namespace

CommandPanelModel::CommandPanelModel(std::shared_ptr<PasteService> pasteService)
    : m_runService(pasteService ? std::move(pasteService) : PasteService::create())
{
}

CommandPanelModel::~CommandPanelModel() = default;

// Leaves the recall and completion state alone. Both keep a copy of the keyword they last set and
// compare it with the current one, which is how they notice a change made here.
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
    // Must come first: running the keyword again would load the prompt anew, and fillIn would
    // throw away the values typed so far.
    if (isFillingIn()) {
        pasteFilledIn();
        return;
    }
    if (isSearch(m_keyword)) {
        if (m_selectedIndex < 0) {
            setMessage(m_searching ? "Still searching." : "No prompt to paste.");
            log("run failed: no search result");
            return;
        }
        // A copy, because fillIn empties m_listItems while runPrompt still holds a reference to
        // this string.
        const std::string selected = m_listItems[static_cast<std::size_t>(m_selectedIndex)].keyword;
        log("run command: " + selected);
        runPrompt(selected);
        return;
    }

    const Keyword keyword(m_keyword);
    const std::string& command = keyword.text();
    log("run command: " + command);

    // Tested only for a typed keyword, so a prompt named "exit" can still be run from a search
    // result.
    if (command == exitCommand) {
        log("command exit");
        if (m_onFinished)
            m_onFinished();
        return;
    }
    runPrompt(command);
}

// The road of every paste, from a typed keyword or a search result alike.
void CommandPanelModel::runPrompt(const std::string& command)
{
    auto loaded = m_runService.load(command);
    if (const auto* failure = std::get_if<PromptRunService::Failure>(&loaded)) {
        setMessage(failure->message);
        return;
    }
    auto& prompt = std::get<PromptRunService::Prompt>(loaded);
    // Checked before any field is shown: typing into fields that can go
    // nowhere would be wasted.
    if (const auto failure = m_runService.checkTarget(m_targetApplication)) {
        setMessage(failure->message);
        return;
    }
    // Without fields there is nothing to ask, so the prompt is pasted in the same call with no
    // values.
    if (!PromptRunService::fieldNames(prompt).empty()) {
        fillIn(std::move(prompt));
        return;
    }
    paste(prompt, {});
}

void CommandPanelModel::fillIn(PromptRunService::Prompt prompt)
{
    m_objectWillChange.notify();
    m_fields.clear();
    for (std::string& name : PromptRunService::fieldNames(prompt))
        m_fields.push_back({std::move(name), {}});
    m_currentField = m_fields.empty() ? -1 : 0;
    // The list and the preview give way to the fields.
    m_searchService.cancel();
    // The search callback lowers this flag itself, but after a cancel it cannot be counted on to
    // run.
    m_searching = false;
    m_listItems.clear();
    m_selectedIndex = -1;
    m_preview.clear();
    // Reads prompt.keyword, so it has to stay ahead of the move into m_fillingIn.
    log("fill in: " + prompt.keyword + " fields=" + std::to_string(m_fields.size()));
    m_fillingIn = std::move(prompt);
    setMessage(m_fields.size() == 1
                   ? std::string("Fill in the field, then Return to paste, Escape to close.")
                   : "Fill in the " + std::to_string(m_fields.size()) +
                         " fields (Tab moves), then Return to paste, Escape to close.");
}

void CommandPanelModel::pasteFilledIn()
{
    // The target may have closed while the user typed.
    if (const auto failure = m_runService.checkTarget(m_targetApplication)) {
        // The fields and their values stay, so the user can press Return again.
        setMessage(failure->message);
        return;
    }
    PromptTemplate::Values values;
    for (const Field& field : m_fields)
        values.emplace(field.name, field.value);
    // The dereference holds because fillIn sets m_fillingIn whenever it fills m_fields, and reset
    // clears both.
    paste(*m_fillingIn, values);
}

void CommandPanelModel::paste(const PromptRunService::Prompt& prompt,
                              const PromptTemplate::Values& fields)
{
    // Both callers run checkTarget just before, and the dereference of the target relies on its
    // having refused a missing one.
    m_runService.paste(prompt, *m_targetApplication, PromptRunService::textToPaste(prompt, fields));
    setMessage("Pasted: " + prompt.file.filename().string());
    log("run succeeded: " + prompt.keyword);
    // Comes last because prompt may refer to m_fillingIn, which a handler that calls reset would
    // clear; nothing may use it after the call.
    if (m_onFinished)
        m_onFinished();
}

void CommandPanelModel::completeBackward()
{
    if (isFillingIn())
        moveField(-1);
    else
        complete();
}

void CommandPanelModel::moveField(long step)
{
    const auto count = static_cast<long>(m_fields.size());
    m_objectWillChange.notify();
    // Wraps at both ends. The remainder of a negative number is negative in C++, hence the added
    // count: with three fields, stepping back from 0 gives -1, then 2. The count must not be zero,
    // which the callers ensure by testing isFillingIn.
    m_currentField = ((m_currentField + step) % count + count) % count;
}

void CommandPanelModel::editField(std::size_t index, std::string value)
{
    // An index past the end is ignored, as when the view reports an edit after the fields were
    // cleared.
    if (index >= m_fields.size())
        return;
    m_objectWillChange.notify();
    m_fields[index].value = std::move(value);
    m_currentField = static_cast<long>(index);
}

void CommandPanelModel::selectField(std::size_t index)
{
    // Selecting the current field again sends no notification, so a view that reports focus while
    // redrawing does not set off another redraw.
    if (index >= m_fields.size() || static_cast<long>(index) == m_currentField)
        return;
    m_objectWillChange.notify();
    m_currentField = static_cast<long>(index);
}

void CommandPanelModel::complete()
{
    if (isFillingIn()) {
        moveField(1);
        return;
    }
    // Tab has nothing to complete in a search.
    if (isSearch(m_keyword))
        return;
    const Keyword typed(m_keyword);
    // A cycle goes on only while the keyword is still what the last Tab left. Any other text
    // starts a new completion.
    if (!m_completionCycleCandidates.empty() && typed.text() == m_completionCycleInput)
        continueCompletionCycle();
    else
        startCompletion(typed);
}

void CommandPanelModel::continueCompletionCycle()
{
    const auto count = static_cast<long>(m_completionCycleCandidates.size());
    // The index starts at -1, so the Tab after the one that listed the candidates picks the first.
    // With three candidates it runs 0, 1, 2, 0.
    m_completionCycleIndex = (m_completionCycleIndex + 1) % count;
    setKeyword(m_completionCycleCandidates[static_cast<std::size_t>(m_completionCycleIndex)]);
    m_completionCycleInput = m_keyword;
    setMessage(std::to_string(m_completionCycleIndex + 1) + "/" + std::to_string(count) + ": " +
               m_keyword);
    log("complete cycle: selected=" + m_keyword);
    previewKeyword(m_keyword);
}

void CommandPanelModel::startCompletion(const Keyword& typed)
{
    PromptCompletionResult result = m_completer.complete(typed, m_folderStore.folder());
    // Taken before the candidates are moved out of the result, since the log line and the message
    // still need the number.
    const std::size_t count = result.candidates.size();
    m_completionCycleCandidates = std::move(result.candidates);
    m_completionCycleIndex = -1;
    setKeyword(result.completedKeyword);
    // Remembered so that the next Tab, finding the keyword unchanged, enters the cycle.
    m_completionCycleInput = m_keyword;
    log("complete: input=" + typed.text() + " completed=" + result.completedKeyword +
        " candidates=" + std::to_string(count));

    previewKeyword(m_keyword);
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

// Clears what belongs to one showing of the panel. The target application, the handlers and the
// welcome text are kept.
void CommandPanelModel::reset()
{
    setKeyword({});
    setMessage({});
    m_completionCycleInput.clear();
    m_completionCycleCandidates.clear();
    m_completionCycleIndex = -1;
    m_searchService.cancel();
    m_searching = false;
    m_listItems.clear();
    m_selectedIndex = -1;
    m_preview.clear();
    m_recalled.clear();
    m_recallIndex = -1;
    m_fillingIn.reset();
    m_fields.clear();
    m_currentField = -1;
}

void CommandPanelModel::edit(std::string text)
{
    // The keyword stays as it was while its fields are filled in.
    if (isFillingIn())
        return;
    setKeyword(std::move(text));
    // The next Up from an empty field then fetches the recent keywords afresh.
    m_recallIndex = -1;
    if (isSearch(m_keyword)) {
        search();
        return;
    }
    // The keyword has just left search mode, so a running search is stopped before its answer can
    // fill the list under a plain keyword.
    if (m_searching || !m_listItems.empty()) {
        m_searchService.cancel();
        m_searching = false;
        clearList();
        setMessage({});
    }
    // A plain keyword has no preview until Tab completes it.
    setPreview({});
}

void CommandPanelModel::search()
{
    // Relies on the caller having checked isSearch, which guarantees a first character to cut off.
    const std::string query = Keyword(m_keyword).text().substr(1);
    if (PromptSearchService::words(query).empty()) {
        m_searchService.cancel();
        m_searching = false;
        clearList();
        setMessage("Type words after / to search the prompts' text.");
        return;
    }
    // Set before the call because the callback may run inside it. The flag is then false again on
    // return, and the results just shown are not cleared below.
    m_searching = true;
    m_searchService.search(m_folderStore.folder(), query,
                           [this](std::vector<PromptSearchMatch> matches) {
                               m_searching = false;
                               showSearchResults(std::move(matches));
                           });
    // Still reading the prompts: the answer comes on a later turn.
    if (m_searching) {
        clearList();
        setMessage("Searching…");
    }
}

void CommandPanelModel::showSearchResults(std::vector<PromptSearchMatch> matches)
{
    m_objectWillChange.notify();
    m_listItems.clear();
    m_listItems.reserve(matches.size());
    for (PromptSearchMatch& match : matches)
        m_listItems.push_back({std::move(match.keyword), std::move(match.line)});
    log("search: matches=" + std::to_string(m_listItems.size()));
    if (m_listItems.empty()) {
        m_selectedIndex = -1;
        setPreview({});
        setMessage("No prompt holds: " + Keyword(Keyword(m_keyword).text().substr(1)).text());
        return;
    }
    setMessage(m_listItems.size() == 1 ? std::string("1 prompt found")
                                       : std::to_string(m_listItems.size()) + " prompts found");
    // Only valid once the list is filled and known not to be empty, as select does not check its
    // index.
    select(0);
}

// The index must lie within m_listItems; up and down test the bounds before they call. Each
// selection resolves and reads the prompt's file again for the preview.
void CommandPanelModel::select(long index)
{
    m_objectWillChange.notify();
    m_selectedIndex = index;
    previewKeyword(m_listItems[static_cast<std::size_t>(index)].keyword);
}

void CommandPanelModel::clearList()
{
    if (m_listItems.empty() && m_selectedIndex < 0 && m_preview.empty())
        return;
    m_objectWillChange.notify();
    m_listItems.clear();
    m_selectedIndex = -1;
    m_preview.clear();
}

void CommandPanelModel::setPreview(std::string preview)
{
    if (preview == m_preview)
        return;
    m_objectWillChange.notify();
    m_preview = std::move(preview);
}

// A keyword that names no prompt, or a file that cannot be read, empties the preview without a
// message; run reports such failures when the user asks for the prompt.
void CommandPanelModel::previewKeyword(const std::string& keyword)
{
    const PromptResolver::Result resolved = m_resolver.resolve(keyword, m_folderStore.folder());
    const auto* file = std::get_if<std::filesystem::path>(&resolved);
    if (file == nullptr) {
        setPreview({});
        return;
    }
    const PromptReader::Result read = m_reader.read(*file);
    const auto* text = std::get_if<std::string>(&read);
    setPreview(text == nullptr ? std::string() : firstLines(*text, previewLines));
}

void CommandPanelModel::up()
{
    if (isFillingIn())
        return;
    if (isSearch(m_keyword)) {
        // The selection stops at the first result and does not wrap round.
        if (m_selectedIndex > 0)
            select(m_selectedIndex - 1);
        return;
    }
    // The index alone is not enough: Tab can replace a recalled keyword without touching it, so
    // the text is compared as well. The index fits m_recalled because that list is replaced only
    // together with a reset of the index.
    const bool recalling =
        m_recallIndex >= 0 && m_keyword == m_recalled[static_cast<std::size_t>(m_recallIndex)];
    if (!recalling) {
        // Text the user typed is never overwritten by a recall.
        if (!m_keyword.empty())
            return;
        // One snapshot serves the whole recall, so the positions stay fixed while the user steps
        // through it. With two keywords, Up shows index 0, then 1, and then stays there.
        m_recalled = m_recentKeywords.keywords();
        m_recallIndex = -1;
    }
    if (m_recallIndex + 1 < static_cast<long>(m_recalled.size()))
        recall(m_recallIndex + 1);
}

void CommandPanelModel::down()
{
    if (isFillingIn())
        return;
    if (isSearch(m_keyword)) {
        if (m_selectedIndex >= 0 && m_selectedIndex + 1 < static_cast<long>(m_listItems.size()))
            select(m_selectedIndex + 1);
        return;
    }
    if (m_recallIndex < 0 || m_keyword != m_recalled[static_cast<std::size_t>(m_recallIndex)])
        return;
    // From index 0 this passes -1, which empties the field and ends the recall.
    recall(m_recallIndex - 1);
}

void CommandPanelModel::recall(long index)
{
    m_recallIndex = index;
    setKeyword(index < 0 ? std::string() : m_recalled[static_cast<std::size_t>(index)]);
    log(index < 0 ? std::string("recall: none") : "recall: " + m_keyword);
}

void CommandPanelModel::welcome()
{
    const std::filesystem::path folder = m_folderStore.folder();
    m_welcomeMessage.clear();
    std::error_code error;
    // The overload with an error code does not throw, so a folder that cannot be examined counts
    // as missing.
    if (!std::filesystem::is_directory(folder, error)) {
        // A folder the user chose is only reported, not created. For the default one, createFolder
        // returns something true when it fails, so that branch holds the error message.
        if (!m_folderStore.isDefault()) {
            m_welcomeMessage = "The prompt folder " + folderPathText(folder) +
                               " is missing. Choose another in Settings.";
        } else if (UserFiles::createFolder(folder)) {
            // The default folder is made on first use, so there is a place
            // to put prompts in.
            m_welcomeMessage = "Could not create the prompt folder " + folderPathText(folder) + ".";
        } else {
            log("prompt folder created: " + folderPathText(folder));
        }
    }
    // A default folder created just above gets here too and, being empty, leads to the hint about
    // adding a first file.
    if (m_welcomeMessage.empty() && !PromptIndex::containsPrompt(folder))
        m_welcomeMessage =
            "No prompts yet. Add a file such as hello.md to " + folderPathText(folder) + ".";
    if (!m_welcomeMessage.empty())
        setMessage(m_welcomeMessage);
}

} // namespace wordlark
