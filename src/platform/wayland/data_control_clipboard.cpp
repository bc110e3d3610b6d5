/*
 * Reads and offers the clipboard through the wlroots data-control protocol, moving the bytes over
 * non-blocking pipes driven by socket notifiers. Announced offers gather their MIME types until a
 * selection event picks one; a read then opens a pipe per type and delivers a snapshot once all of
 * them have ended. In the other direction the source holds the offered snapshot, and each send
 * request becomes a transfer of its own that shares it. A read ends through finish(), which
 * detaches it before calling back, or is abandoned through its subscription.
 */
#include "data_control_clipboard.h"

#include "log_categories.h"
#include "main_queue_port.h"
#include "platform.h"
#include "posix_handles.h"
#include "wayland_display.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace wordlark::wayland {

namespace {

// Writes to a pipe whose reader may have gone: the SIGPIPE that would end
// the program is blocked during the write and taken back before unblocking.
ssize_t writeWithoutSignal(int descriptor, const char* bytes, std::size_t size)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE pending before the write was not caused by it, so it is left for whoever should
    // get it.
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = ::write(descriptor, bytes, size);
    // The signal calls below may change errno, by which write() tells a full pipe from a reader
    // that has gone.
    const int error = errno;
    if (written < 0 && error == EPIPE && !alreadyPending) {
        // A zero timeout takes the signal without ever waiting for one.
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

// Stops a notifier that may be calling now, and deletes it on a later turn.
void retire(std::unique_ptr<QSocketNotifier> notifier)
{
    if (!notifier)
        return;
    // Deleting it here could destroy the object whose signal is still being delivered.
    notifier->setEnabled(false);
    notifier.release()->deleteLater();
}

} // namespace

// Owns its proxy. The listener holds the struct's address, so it is kept on the heap and handed on
// by pointer, never copied.
struct DataControlClipboard::Offer {
    explicit Offer(zwlr_data_control_offer_v1* proxy) : proxy(proxy) {}
    ~Offer() { zwlr_data_control_offer_v1_destroy(proxy); }
    Offer(const Offer&) = delete;
    Offer& operator=(const Offer&) = delete;

    zwlr_data_control_offer_v1* proxy;
    std::vector<std::string> mimeTypes;
};

// Held by m_read, while timers, posted tasks and the subscription keep weak references. An empty
// done marks a read that is finished or abandoned.
struct DataControlClipboard::Read {
    struct Format {
        std::string mimeType;
        FileDescriptor pipe;
        std::unique_ptr<QSocketNotifier> notifier;
        std::string data;
        bool finished = false;
    };
    Done done;
    std::vector<Format> formats;
    // Total over all formats, which is what the size limit applies to.
    std::size_t bytes = 0;
    Subscription deadline;
};

struct DataControlClipboard::Source {
    explicit Source(zwlr_data_control_source_v1* proxy) : proxy(proxy) {}
    ~Source() { zwlr_data_control_source_v1_destroy(proxy); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    zwlr_data_control_source_v1* proxy;
    // Shared with the transfers under way, which may outlast this source.
    std::shared_ptr<const ClipboardSnapshot> snapshot;
    // Another selection took its place.
    bool cancelled = false;
};

// One request for a format of the snapshot offered, written as the reader
// takes it.
struct DataControlClipboard::Outgoing {
    FileDescriptor pipe;
    std::shared_ptr<const ClipboardSnapshot> snapshot;
    // Points into the snapshot above, which must therefore be held as long as the transfer.
    const std::string* data = nullptr;
    std::size_t written = 0;
    std::unique_ptr<QSocketNotifier> notifier;
};

DataControlClipboard::DataControlClipboard(WaylandDisplay& display) : m_display(display)
{
    // Wayland keeps the address of a listener table, not a copy, hence static.
    static const zwlr_data_control_device_v1_listener deviceListener = {
        .data_offer =
            [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
                static_cast<DataControlClipboard*>(data)->announce(offer);
            },
        .selection =
            [](void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer) {
                static_cast<DataControlClipboard*>(data)->select(offer);
            },
        .finished =
            [](void* data, zwlr_data_control_device_v1*) {
                static_cast<DataControlClipboard*>(data)->deviceFinished();
            },
        // Only version 2 sends it; the manager is bound at version 1.
        .primary_selection = [](void*, zwlr_data_control_device_v1*,
                                zwlr_data_control_offer_v1*) {},
    };
    // Without a manager or a seat there is no device: read() then reports a failure and offer()
    // does nothing.
    if (display.dataControlManager() == nullptr || display.seat() == nullptr)
        return;
    m_device =
        zwlr_data_control_manager_v1_get_data_device(display.dataControlManager(), display.seat());
    zwlr_data_control_device_v1_add_listener(m_device, &deviceListener, this);
    display.flush();
}

DataControlClipboard::~DataControlClipboard()
{
    // Sources and offers go before the device they came through, and the flush sends their
    // destruction out. The display must outlive this object.
    m_outgoing.clear();
    m_source.reset();
    m_selection.reset();
    m_announced.clear();
    if (m_device != nullptr)
        zwlr_data_control_device_v1_destroy(m_device);
    m_display.flush();
}

void DataControlClipboard::announce(zwlr_data_control_offer_v1* proxy)
{
    static const zwlr_data_control_offer_v1_listener offerListener = {
        .offer =
            [](void* data, zwlr_data_control_offer_v1*, const char* mimeType) {
                static_cast<Offer*>(data)->mimeTypes.emplace_back(mimeType);
            },
    };
    auto offer = std::make_unique<Offer>(proxy);
    // The MIME types arrive as events right after the announcement, so the listener must be in
    // place before this handler returns.
    zwlr_data_control_offer_v1_add_listener(proxy, &offerListener, offer.get());
    m_announced[proxy] = std::move(offer);
}

void DataControlClipboard::select(zwlr_data_control_offer_v1* proxy)
{
    // A new selection ends the former offer, and a null one means the clipboard is empty.
    m_selection.reset();
    if (proxy == nullptr)
        return;
    if (const auto found = m_announced.find(proxy); found != m_announced.end()) {
        m_selection = std::move(found->second);
        m_announced.erase(found);
    }
}

void DataControlClipboard::deviceFinished()
{
    logFailure(lcWayland, "clipboard: the compositor ended the data-control device");
    m_selection.reset();
    m_announced.clear();
    zwlr_data_control_device_v1_destroy(m_device);
    // Later calls to read() and offer() see that no device is left. A read under way goes on,
    // since it needs only its pipes.
    m_device = nullptr;
}

// Done is never called from within this call, only on a later turn. Starting another read drops
// the previous one without calling its callback.
Subscription DataControlClipboard::read(Done done)
{
    auto read = std::make_shared<Read>();
    read->done = std::move(done);
    m_read = read;
    Subscription abandon([weakRead = std::weak_ptr<Read>(read)] {
        if (const auto abandoned = weakRead.lock()) {
            // Results still on their way find no callback and stop; clearing the formats closes
            // the pipes.
            abandoned->done = nullptr;
            abandoned->deadline.reset();
            abandoned->formats.clear();
        }
    });
    const auto finishLater = [this, weakRead = std::weak_ptr<Read>(read)](
                                 std::optional<ClipboardSnapshot> snapshot, std::string failure) {
        Platform::mainQueue().post([this, weakRead, snapshot = std::move(snapshot), failure] {
            // The lock is tried first: if this object is gone, so is its read, and m_read is not
            // touched. The comparison keeps a late result from ending a newer read.
            if (const auto pending = weakRead.lock(); pending && pending == m_read)
                finish(snapshot, failure);
        });
    };
    if (m_device == nullptr) {
        finishLater(std::nullopt, "no data-control device");
        return abandon;
    }
    // An empty clipboard is a success with an empty snapshot, not a failure.
    if (!m_selection || m_selection->mimeTypes.empty()) {
        finishLater(ClipboardSnapshot{}, {});
        return abandon;
    }
    for (const std::string& mimeType : m_selection->mimeTypes) {
        int ends[2] = {-1, -1};
        // Non-blocking, so that takeAvailable() can drain a pipe without holding up the event
        // loop.
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
            read->formats.clear();
            finishLater(std::nullopt, "no pipe for the clipboard's data");
            return abandon;
        }
        // The request carries a copy of the writing end.
        const FileDescriptor writing(ends[1]);
        // Our own writing end closes at the end of each round; left open, it would keep the
        // reading end from ever reaching its end.
        zwlr_data_control_offer_v1_receive(m_selection->proxy, mimeType.c_str(), writing.get());
        read->formats.push_back({.mimeType = mimeType,
                                 .pipe = FileDescriptor(ends[0]),
                                 .notifier = nullptr,
                                 .data = {},
                                 .finished = false});
    }
    // The requests wait in the client's buffer until flushed, and no owner would write before
    // that.
    m_display.flush();
    for (std::size_t index = 0; index < read->formats.size(); ++index) {
        auto& format = read->formats[index];
        format.notifier =
            std::make_unique<QSocketNotifier>(format.pipe.get(), QSocketNotifier::Read);
        QObject::connect(format.notifier.get(), &QSocketNotifier::activated, format.notifier.get(),
                         [this, index] { takeAvailable(index); });
    }
    // One deadline covers all formats together, so a single stalled format fails the whole read.
    read->deadline =
        Platform::mainQueue().postAfter(dataBound, [this, weakRead = std::weak_ptr<Read>(read)] {
            if (const auto pending = weakRead.lock(); pending && pending == m_read)
                finish(std::nullopt, "the owner did not give every format in time");
        });
    return abandon;
}

void DataControlClipboard::takeAvailable(std::size_t index)
{
    // This copy keeps the read, and the format referred to below, alive when finish() lets go of
    // m_read.
    const std::shared_ptr<Read> read = m_read;
    if (!read || !read->done || index >= read->formats.size())
        return;
    Read::Format& format = read->formats[index];
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(format.pipe.get(), buffer, sizeof buffer);
        if (got > 0) {
            format.data.append(buffer, static_cast<std::size_t>(got));
            read->bytes += static_cast<std::size_t>(got);
            if (read->bytes > sizeLimit) {
                // The shift turns bytes into MiB: a limit of 8388608 bytes would read as 8.
                finish(std::nullopt,
                       "the clipboard is larger than " + std::to_string(sizeLimit >> 20) + " MiB");
                return;
            }
            continue;
        }
        // Nothing more for now: the notifier calls again when data or the end arrives.
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got < 0) {
            finish(std::nullopt, "a format could not be read");
            return;
        }
        break;
    }
    format.finished = true;
    // The notifier stops before its descriptor closes, as the number may soon belong to another
    // file.
    retire(std::move(format.notifier));
    format.pipe.close();
    // With three formats, the first two to end return here and the third builds the snapshot, in
    // the order the types were offered.
    for (const auto& each : read->formats)
        if (!each.finished)
            return;
    ClipboardSnapshot snapshot;
    for (auto& each : read->formats)
        snapshot.push_back({.name = each.mimeType, .data = std::move(each.data)});
    finish(std::move(snapshot));
}

void DataControlClipboard::finish(std::optional<ClipboardSnapshot> snapshot,
                                  std::string_view failure)
{
    // Detached before the callback runs, so that the callback may start a new read.
    const std::shared_ptr<Read> read = std::exchange(m_read, nullptr);
    if (!read || !read->done)
        return;
    if (!failure.empty())
        logFailure(lcWayland, "clipboard read failed: " + std::string(failure));
    read->deadline.reset();
    // Formats already finished have no notifier left, which retire() accepts.
    for (auto& format : read->formats)
        retire(std::move(format.notifier));
    const Done done = std::exchange(read->done, nullptr);
    done(std::move(snapshot));
}

void DataControlClipboard::offer(const ClipboardSnapshot& snapshot)
{
    static const zwlr_data_control_source_v1_listener sourceListener = {
        .send = [](void* data, zwlr_data_control_source_v1*, const char* mimeType,
                   int32_t fd) { static_cast<DataControlClipboard*>(data)->send(mimeType, fd); },
        .cancelled =
            [](void* data, zwlr_data_control_source_v1*) {
                // Only marked, not destroyed. A replaced source's proxy is gone and gets no
                // events, so this concerns the current one.
                if (auto& source = static_cast<DataControlClipboard*>(data)->m_source)
                    source->cancelled = true;
            },
    };
    if (m_device == nullptr)
        return;
    m_source.reset();
    if (snapshot.empty()) {
        // A null source clears the clipboard.
        zwlr_data_control_device_v1_set_selection(m_device, nullptr);
        m_display.flush();
        return;
    }
    m_source = std::make_unique<Source>(
        zwlr_data_control_manager_v1_create_data_source(m_display.dataControlManager()));
    m_source->snapshot = std::make_shared<const ClipboardSnapshot>(snapshot);
    // The protocol wants every type named before the source becomes the selection.
    for (const ClipboardFormat& format : snapshot)
        zwlr_data_control_source_v1_offer(m_source->proxy, format.name.c_str());
    zwlr_data_control_source_v1_add_listener(m_source->proxy, &sourceListener, this);
    zwlr_data_control_device_v1_set_selection(m_device, m_source->proxy);
    m_display.flush();
}

void DataControlClipboard::send(const std::string& mimeType, int descriptor)
{
    auto outgoing = std::make_unique<Outgoing>();
    // Owned from the start, so each early return closes it and the reader sees the end instead of
    // waiting.
    outgoing->pipe = FileDescriptor(descriptor);
    if (!m_source)
        return;
    outgoing->snapshot = m_source->snapshot;
    // If a name occurs twice, the last one is sent.
    for (const ClipboardFormat& format : *outgoing->snapshot)
        if (format.name == mimeType)
            outgoing->data = &format.data;
    // The descriptor comes from another process and may block; its other flags are kept.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (outgoing->data == nullptr || flags < 0 ||
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) != 0)
        return;
    // The object stays where it is when its owner moves into the map, so this reference and the
    // key remain valid.
    Outgoing& kept = *outgoing;
    kept.notifier = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Write);
    QObject::connect(kept.notifier.get(), &QSocketNotifier::activated, kept.notifier.get(),
                     [this, &kept] { write(kept); });
    m_outgoing[&kept] = std::move(outgoing);
}

void DataControlClipboard::write(Outgoing& outgoing)
{
    const std::string& data = *outgoing.data;
    while (outgoing.written < data.size()) {
        const ssize_t written = writeWithoutSignal(
            outgoing.pipe.get(), data.data() + outgoing.written, data.size() - outgoing.written);
        // The position is kept for the next call: of 100000 bytes with 65536 taken, 34464 remain.
        if (written < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (written < 0)
            break; // the reader went away
        outgoing.written += static_cast<std::size_t>(written);
    }
    // Done or given up: closing tells the reader the end.
    const auto found = m_outgoing.find(&outgoing);
    if (found == m_outgoing.end())
        return;
    // Taken out of the map but alive until the return, which closes the pipe.
    std::unique_ptr<Outgoing> ended = std::move(found->second);
    m_outgoing.erase(found);
    retire(std::move(ended->notifier));
}

bool DataControlClipboard::ownsClipboard()
{
    // A cancelled source no longer counts, but Qt's own clipboard may still hold the selection for
    // this program.
    if (m_source && !m_source->cancelled)
        return true;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard != nullptr && clipboard->ownsClipboard();
}

} // namespace wordlark::wayland
