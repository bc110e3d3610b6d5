#pragma once

#include <filesystem>
#include <string>
#include <variant>

namespace wordlark {

// The one way reading a prompt fails. All values are equal.
struct PromptReadError {
    enum class Kind { couldNotRead };

    Kind kind = Kind::couldNotRead;

    static PromptReadError couldNotRead() { return {}; }

    friend bool operator==(const PromptReadError&, const PromptReadError&) = default;
};

// Reads the whole text of a prompt file as UTF-8.
class PromptReader {
public:
    using Result = std::variant<std::string, PromptReadError>;

    Result read(const std::filesystem::path& file) const;
};

} // namespace wordlark
