#pragma once

#include <cstdlib>
#include <memory>

namespace wordlark::x11 {

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// Owns an xcb reply, error or property buffer, which xcb hands out with malloc.
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace wordlark::x11
