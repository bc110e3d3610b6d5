#pragma once

#include <filesystem>
#include <string_view>

namespace wordlark::test {

// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes a file (relative to the folder), creating parent folders; returns its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view bytes) const;
    std::filesystem::path makeFolder(const std::filesystem::path& name) const;

private:
    std::filesystem::path m_path;
};

// The whole content of a file, or an empty text when it cannot be read.
std::string readFile(const std::filesystem::path& file);

} // namespace wordlark::test
