#pragma once

namespace wordlark {

class BackendRegistry;

// Every desktop Wordlark has a back-end for, in the order they are tried.
const BackendRegistry& desktopBackends();

} // namespace wordlark
