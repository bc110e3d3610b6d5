/*
 * Turns a keyword and a supplied text into a new Markdown file under the prompt folder, or into a
 * refusal. Checks run from cheap to costly: the keyword's form, the folder, a clash with an
 * existing prompt, then each sub-folder on the way. Only after these is the text asked for, and
 * only after that are sub-folders and the file made. Each refusal is logged with a short reason,
 * while the user's message goes back to the caller.
 */
#include "prompt_file_store.h"

#include "app_logger.h"
#include "user_files.h"

#include <cerrno>
#include <iterator>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace wordlark {

namespace {

std::string folderPathText(const std::filesystem::path& folder)
{
    std::string text = folder.string();
    // The size check keeps the root folder as "/", while "/a/prompts//" becomes "/a/prompts".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

PromptFileStore::Refusal refuse(const std::string& message, const std::string& reason)
{
    AppLogger::shared().log("new prompt refused: " + reason);
    return {message};
}

} // namespace

std::variant<std::filesystem::path, PromptFileStore::Refusal>
PromptFileStore::create(const Keyword& keyword, const TextSource& text) const
{
    const std::string& name = keyword.text();
    if (name.empty())
        return refuse("Enter a keyword.", "empty keyword");
    if (!PromptResolver::isKeywordPath(name))
        return refuse("Invalid keyword.", "invalid keyword");

    const std::filesystem::path folder = m_folderStore.folder();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        // The default folder is made on first use, as the panel makes it.
        if (!m_folderStore.isDefault())
            return refuse("The prompt folder " + folderPathText(folder) +
                              " is missing. Choose another in Settings.",
                          "prompt folder missing");
        // A true result is an error here, so this branch is the failure.
        if (UserFiles::createFolder(folder))
            return refuse("Could not create the prompt folder " + folderPathText(folder) + ".",
                          "prompt folder not created");
        AppLogger::shared().log("prompt folder created: " + folderPathText(folder));
    }

    const PromptResolver::Result resolved = m_resolver.resolve(keyword, folder);
    if (const auto* existing = std::get_if<std::filesystem::path>(&resolved))
        return refuse("A prompt named " + name + " exists already: " + existing->string(),
                      "exists " + name);
    // notFound is the one error that lets the save go on, since it means the name is free.
    if (std::get<PromptResolveError>(resolved).kind != PromptResolveError::Kind::notFound)
        return refuse("Invalid keyword.", "invalid keyword");

    // The sub-folders on the way: those there must stay inside the prompt
    // folder; from the first one missing on, they are made.
    std::vector<std::filesystem::path> missing;
    std::filesystem::path parent = folder;
    const std::filesystem::path relative(name);
    for (auto segment = relative.begin(); segment != relative.end(); ++segment) {
        if (std::next(segment) == relative.end())
            break;
        parent /= *segment;
        // Once one folder is missing, those below it are listed without asking the file system.
        // For "a/b/c" with only "a" present, the list holds just "a/b", as "c" names the file.
        if (!missing.empty() || !std::filesystem::exists(parent, error)) {
            missing.push_back(parent);
            continue;
        }
        if (!std::filesystem::is_directory(parent, error))
            return refuse("Could not save " + name + ": " + parent.string() + " is not a folder.",
                          "not a folder " + name);
        // The resolver answers notFound for a missing parent before it looks at links, so for
        // "link/new/x" with "new" missing, a link leading outside is caught only here.
        if (!PromptResolver::staysInside(parent, folder))
            return refuse("Invalid keyword.", "invalid keyword");
    }

    // Asked for before any sub-folder is made, so a refusal here leaves no empty ones behind.
    auto source = text();
    if (auto* refusal = std::get_if<Refusal>(&source)) {
        AppLogger::shared().log("new prompt refused: no text");
        return std::move(*refusal);
    }

    for (const std::filesystem::path& subfolder : missing) {
        // The list runs from the outermost folder inwards, as mkdir makes one level at a time.
        // EEXIST is accepted because the folder may have appeared since the check.
        if (::mkdir(subfolder.c_str(), 0777) != 0 && errno != EEXIST)
            return refuse("Could not save " + name + ": " +
                              std::error_code(errno, std::generic_category()).message() + ".",
                          "folder not made " + name);
    }
    // The extension is appended, not replaced, so "v1.2" becomes "v1.2.md".
    const std::filesystem::path file = folder / (name + ".md");
    if (const std::error_code written =
            UserFiles::createFile(file, std::get<std::string>(source))) {
        // Reached when the file appeared after the resolver found the name free.
        if (written == std::errc::file_exists)
            return refuse("A prompt named " + name + " exists already: " + file.string(),
                          "exists " + name);
        return refuse("Could not save " + name + ": " + written.message() + ".",
                      "not written " + name);
    }
    AppLogger::shared().log("new prompt saved: " + name);
    return file;
}

} // namespace wordlark
