#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>

namespace wordlark {

// Why reading a prompt failed: it could not be read as UTF-8 text, or it is
// larger than a prompt may be (with the size found).
struct PromptReadError {
    enum class Kind { couldNotRead, tooLarge };

    Kind kind = Kind::couldNotRead;
    std::uintmax_t size = 0;

    static PromptReadError couldNotRead() { return {}; }
    static PromptReadError tooLarge(std::uintmax_t size) { return {Kind::tooLarge, size}; }

    friend bool operator==(const PromptReadError&, const PromptReadError&) = default;
};

// Reads the whole text of a prompt file as UTF-8.
class PromptReader {
public:
    using Result = std::variant<std::string, PromptReadError>;

    // The largest prompt read: far above any prompt's length (a million
    // words), low enough that reading, checking and putting it on the
    // clipboard stays below a tenth of a second. A larger file is refused
    // before it is read whole.
    static constexpr std::uintmax_t sizeLimit = 4 * 1024 * 1024;

    Result read(const std::filesystem::path& file) const;
};

} // namespace wordlark
