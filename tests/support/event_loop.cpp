/*
 * Keeps Qt's events served while a test waits. turn() is one short step of the event loop;
 * spinUntil() and spinFor() repeat it up to a deadline on the steady clock, and runServing() spins
 * until its program has ended.
 */
#include "event_loop.h"

#include <QCoreApplication>
#include <QProcess>
#include <thread>

namespace wordlark::test {

namespace {
using Clock = std::chrono::steady_clock;

void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // processEvents returns at once when nothing is queued; events from the
    // X server come in on another thread.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}
} // namespace

bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = Clock::now() + timeout;
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of zero.
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        turn();
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration)
{
    const auto deadline = Clock::now() + duration;
    while (Clock::now() < deadline)
        turn();
}

CommandResult runServing(const std::vector<std::string>& argv)
{
    // runCommand() would block in read() and stop the event loop, so QProcess runs the program
    // here.
    QProcess process;
    QStringList arguments;
    for (std::size_t i = 1; i < argv.size(); ++i)
        arguments << QString::fromStdString(argv[i]);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QString::fromStdString(argv.at(0)), arguments);
    CommandResult result;
    if (!process.waitForStarted(10000))
        return result;
    spinUntil([&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(30));
    // A program still running after 30 seconds is killed, and the result stays at exit code -1
    // without output.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.output = process.readAllStandardOutput().toStdString();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

} // namespace wordlark::test
