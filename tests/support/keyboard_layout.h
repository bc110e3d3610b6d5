#pragma once

#include <string>

namespace wordlark::test {

// Sets the keyboard layouts with setxkbmap (for example "ru,us", or "us"
// with the variant "dvorak") and returns once this process has been told of
// the new keymap. The plain layout "us" comes back when the object goes.
class KeyboardLayout {
public:
    explicit KeyboardLayout(const std::string& layouts, const std::string& variants = {});
    ~KeyboardLayout();
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    static void set(const std::string& layouts, const std::string& variants = {});
};

} // namespace wordlark::test
