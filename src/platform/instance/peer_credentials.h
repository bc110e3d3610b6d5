#pragma once

namespace wordlark {

// Whether the process at the other end of a connected local socket runs as
// this user (SO_PEERCRED). Both ends of the instance socket ask: no command
// goes to, or is taken from, another user's program.
bool peerIsThisUser(int descriptor);

} // namespace wordlark
