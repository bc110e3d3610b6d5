#pragma once

#include "instance_reply.h"
#include "instance_request.h"

#include <chrono>
#include <optional>
#include <string>

namespace wordlark {

// The client side of the instance socket: how a later start of wordlark
// hands its request to the running one. Plain POSIX, no Qt.
class InstanceClient {
public:
    // The bound on each step of a hand-over: connecting (while the running
    // instance's queue is full), writing, and waiting for it to hang up.
    static constexpr std::chrono::milliseconds stepTimeout{1000};
    // The bound on the wait for an answer (InstanceRequest::isAnswered): a
    // paste answers once its keys are sent or it is dropped, which its own
    // bound ends after a second (PasteService::activationBound); reading the
    // clipboard another program holds may take Qt up to five seconds of its
    // own before that.
    static constexpr std::chrono::milliseconds answerTimeout{10000};

    // $XDG_RUNTIME_DIR/wordlark.socket when that is an absolute path, else
    // wordlark-<uid>/wordlark.socket in the temporary folder ($TMPDIR, else
    // /tmp). The running instance listens there.
    static std::string defaultSocketPath();

    explicit InstanceClient(std::string socketPath = defaultSocketPath());

    // Hands the request over: connects, makes sure the listener runs as this
    // user, writes the line and waits until the instance has read it and
    // hung up. False when nothing of this user's listens there or the line
    // could not be written.
    bool send(const InstanceRequest& request) const;
    // Hands over a request that is answered and returns the answer: none
    // when nothing of this user's listens there or the line could not be
    // written; a failure when the instance hung up without a well-formed
    // answer (an older Wordlark, say) or gave none in time.
    std::optional<InstanceReply> ask(const InstanceRequest& request) const;

private:
    std::string m_socketPath;
};

} // namespace wordlark
