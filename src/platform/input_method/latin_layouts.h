#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

struct xkb_context;

namespace wordlark::input_method {

// Which XKB layouts, named as in the keyboard configuration rules ("us", or
// "fr" with the variant "bepo"), are Latin. Each name is compiled once with
// xkbcommon; a layout the rules do not know is not Latin.
class LatinLayouts {
public:
    LatinLayouts();
    ~LatinLayouts();
    LatinLayouts(const LatinLayouts&) = delete;
    LatinLayouts& operator=(const LatinLayouts&) = delete;

    bool isLatin(std::string_view layout, std::string_view variant = {});

private:
    bool compileAndCheck(const std::string& layout, const std::string& variant);

    struct ContextDeleter {
        void operator()(xkb_context* context) const;
    };
    std::unique_ptr<xkb_context, ContextDeleter> m_context;
    std::map<std::pair<std::string, std::string>, bool> m_answers;
};

} // namespace wordlark::input_method
