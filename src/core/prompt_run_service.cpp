/*
 * Carries out the steps between a typed keyword and a paste, leaving their order to the caller.
 * Loading yields either a Prompt, which the later steps take as input, or a Failure whose message
 * is for the user. The field names come from the prompt's template, and the values entered for
 * them go back in when the text is expanded. Both the clipboard snapshot and that expansion must
 * come before the paste step, which overwrites the clipboard they read.
 */
#include "prompt_run_service.h"

#include "app_logger.h"
#include "clipboard_port.h"
#include "platform.h"
#include "preferences.h"
#include "workspace_port.h"

#include <ctime>

namespace wordlark {

namespace {

void log(const std::string& line)
{
    AppLogger::shared().log(line);
}

// The folder as the user knows it: its path without a trailing separator.
std::string folderPathText(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    // "/home/a/prompts//" becomes "/home/a/prompts"; the size check keeps the root folder as "/"
    // and not an empty string.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

PromptRunService::PromptRunService(std::shared_ptr<PasteService> pasteService)
    : m_pasteService(std::move(pasteService))
{
}

bool PromptRunService::fillsInFields()
{
    const Preferences& preferences = Platform::preferences();
    // A missing key counts as on, so the answer never depends on what boolValue returns for a key
    // that was not stored.
    return !preferences.contains(fillInFieldsKey) || preferences.boolValue(fillInFieldsKey);
}

void PromptRunService::prepare() const
{
    m_pasteService->clipboardRestore().takeSnapshot();
}

std::variant<PromptRunService::Prompt, PromptRunService::Failure>
PromptRunService::load(const Keyword& keyword) const
{
    const std::string& command = keyword.text();
    const std::filesystem::path folder = m_folderStore.folder();
    const PromptResolver::Result resolved = m_resolver.resolve(keyword, folder);
    if (const auto* error = std::get_if<PromptResolveError>(&resolved)) {
        switch (error->kind) {
        case PromptResolveError::Kind::emptyKeyword:
            log("run failed: empty keyword");
            return Failure{"Enter a keyword."};
        case PromptResolveError::Kind::invalidKeyword:
            log("run failed: invalid keyword");
            return Failure{"Invalid keyword."};
        case PromptResolveError::Kind::notFound:
            log("run failed: not found " + error->keyword);
            return Failure{"No prompt found: " + error->keyword + " in " + folderPathText(folder)};
        }
    }
    // Every kind of resolve error has returned by now, so the variant must hold the path.
    const auto& file = std::get<std::filesystem::path>(resolved);

    PromptReader::Result read = m_reader.read(file);
    if (const auto* error = std::get_if<PromptReadError>(&read)) {
        log("run failed: could not read " + command);
        if (error->kind == PromptReadError::Kind::tooLarge)
            log("prompt file too large: " + std::to_string(error->size) + " bytes, the limit is " +
                std::to_string(PromptReader::sizeLimit));
        return Failure{"Could not read prompt file for: " + command};
    }

    // The text is moved out of the read result, which is not used again; the path is copied, as it
    // still belongs to the resolve result.
    Prompt prompt{.keyword = command,
                  .file = file,
                  .text = std::move(std::get<std::string>(read)),
                  .fill = std::nullopt};
    if (fillsInFields()) {
        // The template keeps its own copies of the text's parts, so the prompt can be moved or
        // copied without the fill pointing into an older one. A plain text leaves fill empty, and
        // textToPaste then returns it untouched.
        PromptTemplate fill(prompt.text);
        if (!fill.isPlain())
            prompt.fill = std::move(fill);
    }
    return prompt;
}

std::optional<PromptRunService::Failure>
PromptRunService::checkTarget(const std::optional<TargetApplication>& target) const
{
    if (!m_accessibility.isTrusted(true)) {
        log("run failed: accessibility not allowed");
        return Failure{"Accessibility permission is required to paste automatically."};
    }
    // A target closed meanwhile is as good as none: its activation would
    // fail and the paste would land nowhere.
    if (!target || !Platform::workspace().isOpen(*target)) {
        log("run failed: target application missing");
        return Failure{"Could not find target application. Open Wordlark from the app you want "
                       "to paste into."};
    }
    return std::nullopt;
}

std::vector<std::string> PromptRunService::fieldNames(const Prompt& prompt)
{
    return prompt.fill ? prompt.fill->fieldNames() : std::vector<std::string>();
}

std::string PromptRunService::textToPaste(const Prompt& prompt,
                                          const PromptTemplate::Values& fields)
{
    if (!prompt.fill)
        return prompt.text;
    const PromptTemplate& fill = *prompt.fill;
    // A copy, because the built-ins are added to it; they replace any entry of the same name among
    // the caller's fields.
    PromptTemplate::Values values = fields;
    ClipboardPort& clipboard = Platform::clipboard();
    // The clipboard and the selection are read only if a placeholder names them. When there is no
    // text to read, the placeholder expands to nothing.
    if (fill.uses(PromptTemplate::clipboard))
        values[std::string(PromptTemplate::clipboard)] = clipboard.readText().value_or("");
    if (fill.uses(PromptTemplate::selection))
        values[std::string(PromptTemplate::selection)] = clipboard.readSelectionText().value_or("");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // If the local time cannot be worked out, date and time get no value here, and expand writes
    // nothing for a name without one.
    if (localtime_r(&now, &local) != nullptr) {
        values[std::string(PromptTemplate::date)] = PromptTemplate::isoDate(local);
        values[std::string(PromptTemplate::time)] = PromptTemplate::isoTime(local);
    }
    return fill.expand(values);
}

void PromptRunService::paste(const Prompt& prompt, const TargetApplication& target,
                             const std::string& text, PasteService::Done done) const
{
    // The keyword is recorded as soon as the paste is handed over, without waiting for done to
    // report how it went.
    m_clipboard.copy(text);
    m_pasteService->paste(target, text, std::move(done));
    m_recentKeywords.record(prompt.keyword);
}

} // namespace wordlark
