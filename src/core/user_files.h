#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace wordlark::UserFiles {

// Creates the folder and whatever is missing above it. Folders made above it
// are private (0700), as the XDG rules ask of a base directory that has to be
// created; the folder itself follows the umask.
std::error_code createFolder(const std::filesystem::path& folder);

// Replaces the file's content as a whole: the bytes go to a temporary file
// beside it, which is then renamed over it, so a reader sees the old content
// or the new one, never a part. The new file follows the umask.
std::error_code replaceFile(const std::filesystem::path& file, std::string_view bytes);

// Writes a new file, never over an entry of that name (file_exists then).
// The bytes go to a temporary file beside it first, so the file appears
// whole. The new file follows the umask.
std::error_code createFile(const std::filesystem::path& file, std::string_view bytes);

// Appends to a file that exists already. A FIFO without a reader in its
// place does not block: writing to it fails at once.
std::error_code appendToFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace wordlark::UserFiles
