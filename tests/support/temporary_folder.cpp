/*
 * Creates a uniquely named folder, offers helpers that fill it, and deletes the whole tree on
 * destruction, even where a test has removed permissions. Creating and writing report failure by
 * exception, while cleanup ignores errors because it runs in a destructor.
 */
#include "temporary_folder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace wordlark::test {

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp replaces the six X's in place, so the string must be writable and holds the real
    // path afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wordlark-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code ignored;
    // Tests may take permissions away; give them back so everything can go.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A folder is opened up when visited, before the increment descends into it. Links are
        // skipped because permissions() follows them and would change a folder outside this tree.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::filesystem::path& name,
                                             std::string_view bytes) const
{
    // The name must be relative: joining an absolute path would discard m_path.
    const auto file = m_path / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::filesystem::path TemporaryFolder::makeFolder(const std::filesystem::path& name) const
{
    const auto folder = m_path / name;
    std::filesystem::create_directories(folder);
    return folder;
}

std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    // A missing file and an empty one both give an empty string, which lets callers poll for
    // content.
    content << in.rdbuf();
    return content.str();
}

} // namespace wordlark::test
