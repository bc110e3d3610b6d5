#pragma once

#include "posix_handles.h"

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace wordlark {

// SIGTERM, SIGINT and SIGHUP (a session logging out, a service manager
// stopping Wordlark, Ctrl+C) handed to the event loop: the handler only
// writes the signal's number into a pipe, whose reading end the loop watches,
// so that what ends Wordlark runs as ordinary code. One object per process;
// while it lives the signals no longer end the program by themselves.
class TerminationSignals {
public:
    using Handler = std::function<void(int signalNumber)>;

    // None when the pipe or the handlers cannot be set up; the signals then
    // keep their default action.
    static std::unique_ptr<TerminationSignals> install(Handler handler);
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    TerminationSignals(FileDescriptor readEnd, FileDescriptor writeEnd, Handler handler);
    void readSignals();

    FileDescriptor m_readEnd;
    FileDescriptor m_writeEnd;
    Handler m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace wordlark
