#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace wordlark::xkb {

// Which XKB layouts, named as in the keyboard configuration rules ("us", or
// "fr" with the variant "bepo"), are Latin. Each name is compiled once with
// xkbcommon; a layout the rules do not know is not Latin.
class LatinLayouts {
public:
    bool isLatin(std::string_view layout, std::string_view variant = {});

private:
    std::map<std::pair<std::string, std::string>, bool> m_answers;
};

} // namespace wordlark::xkb
