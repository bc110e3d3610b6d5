/*
 * Carries a signal from the handler to the event loop through a pipe. onSignal writes the number,
 * the notifier wakes the loop, and readSignals passes each number to the stored handler. Both
 * sides share signalPipe, so it is set before the handlers go in and cleared after they come out.
 */
#include "termination_signals.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace wordlark {

namespace {

constexpr std::array handledSignals{SIGTERM, SIGINT, SIGHUP};

// The writing end for the handler, which may touch nothing else.
volatile std::sig_atomic_t signalPipe = -1;

void onSignal(int signalNumber)
{
    // write may change errno, which the interrupted code may still be about to read.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a signal the loop will read.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe, &byte, 1);
    errno = savedErrno;
}

void setAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    // Interrupted system calls go on, as they would without the handler.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::install(Handler handler)
{
    std::array<int, 2> ends{};
    // Non-blocking, so that a full pipe cannot stall the signal handler and readSignals can stop
    // at an empty one.
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0)
        return nullptr;
    return std::unique_ptr<TerminationSignals>(new TerminationSignals(
        FileDescriptor(ends[0]), FileDescriptor(ends[1]), std::move(handler)));
}

TerminationSignals::TerminationSignals(FileDescriptor readEnd, FileDescriptor writeEnd,
                                       Handler handler)
    : m_readEnd(std::move(readEnd)), m_writeEnd(std::move(writeEnd)), m_handler(std::move(handler)),
      m_notifier(std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read))
{
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                     [this] { readSignals(); });
    signalPipe = m_writeEnd.get();
    for (const int signalNumber : handledSignals)
        setAction(signalNumber, onSignal);
}

TerminationSignals::~TerminationSignals()
{
    // Default actions come back first: a later signal then ends the process instead of writing to
    // a closed pipe.
    for (const int signalNumber : handledSignals)
        setAction(signalNumber, SIG_DFL);
    signalPipe = -1;
}

void TerminationSignals::readSignals()
{
    unsigned char byte = 0;
    // Two waiting signals give two calls; the empty pipe then returns -1 and ends the loop.
    while (::read(m_readEnd.get(), &byte, 1) == 1)
        m_handler(byte);
}

} // namespace wordlark
