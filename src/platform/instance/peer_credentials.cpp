/*
 * Compares the peer's user id, as the kernel reports it, with this process's effective one; a
 * failed query counts as no match.
 */
#include "peer_credentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace wordlark {

bool peerIsThisUser(int descriptor)
{
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace wordlark
