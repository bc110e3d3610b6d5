/*
 * Fetches a selection's formats and data through a hidden window, driven by X events rather than
 * by waiting for the owner. A read sends the TARGETS request, the answer to that fans out into one
 * conversion per data format, and each answer or INCR chunk is stored until no format is
 * outstanding. The steps share one Read, held in m_read; its listed flag decides how the next
 * SelectionNotify is understood. Outcomes go through finish, which empties m_read before calling
 * back. Timers and posted tasks hold the Read weakly, so they do nothing to a newer one.
 */
#include "x11_selection_reader.h"

#include "log_categories.h"
#include "main_queue_port.h"
#include "platform.h"
#include "x11_display.h"
#include "xcb_reply.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace wordlark::x11 {

namespace {

// Cannot collide with a data property, since those end in a number, such as _WORDLARK_SELECTION_0.
constexpr std::string_view formatsProperty = "_WORDLARK_SELECTION_TARGETS";
constexpr std::string_view dataPropertyPrefix = "_WORDLARK_SELECTION_";

// Targets that ask the owner to do something or name a server resource,
// not data to keep.
constexpr std::string_view notData[] = {
    "TARGETS", "MULTIPLE",  "TIMESTAMP",        "SAVE_TARGETS",    "DELETE",
    "INCR",    "ATOM_PAIR", "INSERT_SELECTION", "INSERT_PROPERTY", "PIXMAP",
    "BITMAP",  "DRAWABLE",  "COLORMAP",         "WINDOW",
};

bool isData(std::string_view name)
{
    // Because an unnamed format never gets in, an empty name can later mark one that the owner
    // refused.
    return !name.empty() &&
           std::find(std::begin(notData), std::end(notData), name) == std::end(notData);
}

} // namespace

// With both flags false a format awaits its SelectionNotify; with incremental set it awaits
// chunks; finished means nothing more is taken for it.
struct X11SelectionReader::Format {
    xcb_atom_t target = XCB_ATOM_NONE;
    xcb_atom_t property = XCB_ATOM_NONE;
    std::string name;
    std::string data;
    // The owner sends it in chunks, each announced by a PropertyNotify.
    bool incremental = false;
    bool finished = false;
};

// A null done marks a read that was abandoned or has already ended: events for it are still
// consumed, but change nothing.
struct X11SelectionReader::Read {
    xcb_atom_t selection = XCB_ATOM_NONE;
    ClipboardSnapshotPort::Done done;
    // Empty while the list of formats is awaited.
    std::vector<Format> formats;
    bool listed = false;
    // The running total over all formats, chunks included, which is held against sizeLimit.
    std::size_t bytes = 0;
    Subscription deadline;
};

X11SelectionReader::X11SelectionReader(X11Display& display)
    : m_display(display),
      m_events(display.subscribeEvents(
          [this](const xcb_generic_event_t& event) { return handleEvent(event); }))
{
    xcb_connection_t* connection = display.connection();
    const xcb_window_t window = xcb_generate_id(connection);
    // The values must follow the order of the mask bits, lowest first: override-redirect, then the
    // event mask. Without PropertyChange no INCR chunk would be announced.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection,
        xcb_create_window_checked(connection, 0, window, display.root(), -1, -1, 1, 1, 0,
                                  XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                  XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values)));
    if (error) {
        logFailure(lcX11, "clipboard reader: the X server refused its window (error " +
                              std::to_string(error->error_code) + ")");
        // m_window stays none, so handleEvent claims nothing and each read ends with a failure on
        // a later turn.
        return;
    }
    m_window = window;
}

X11SelectionReader::~X11SelectionReader()
{
    if (m_window != XCB_WINDOW_NONE) {
        xcb_destroy_window(m_display.connection(), m_window);
        xcb_flush(m_display.connection());
    }
}

Subscription X11SelectionReader::read(xcb_atom_t selection, ClipboardSnapshotPort::Done done)
{
    auto read = std::make_shared<Read>();
    read->selection = selection;
    read->done = std::move(done);
    // Replacing m_read drops the older read without calling its done. It has to come before any
    // finishLater, which ties its task to the current m_read.
    m_read = read;
    Subscription abandon([weakRead = std::weak_ptr<Read>(read)] {
        if (const auto abandoned = weakRead.lock()) {
            abandoned->done = nullptr;
            abandoned->deadline.reset();
        }
    });
    if (m_window == XCB_WINDOW_NONE) {
        finishLater(std::nullopt, "no window to read into");
        return abandon;
    }

    xcb_connection_t* connection = m_display.connection();
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr));
    if (!owner) {
        finishLater(std::nullopt, "the X server did not name the owner");
        return abandon;
    }
    // An unowned selection is an empty clipboard, not a failure, so the snapshot is empty and
    // nothing is logged.
    if (owner->owner == XCB_WINDOW_NONE) {
        finishLater(ClipboardSnapshot{});
        return abandon;
    }
    const XcbReply<xcb_generic_error_t> error(xcb_request_check(
        connection,
        xcb_convert_selection_checked(connection, m_window, selection, m_display.atom("TARGETS"),
                                      m_display.atom(formatsProperty), XCB_CURRENT_TIME)));
    if (error) {
        finishLater(std::nullopt, "the X server refused to ask for the formats");
        return abandon;
    }
    // The Read owns this timer, so the callback holds it weakly; a strong pointer would make a
    // cycle.
    read->deadline =
        Platform::mainQueue().postAfter(formatsBound, [this, weakRead = std::weak_ptr<Read>(read)] {
            if (weakRead.lock() == m_read)
                finish(std::nullopt, "the owner did not list its formats in time");
        });
    return abandon;
}

// Returns true for the selection answers and property changes of its own window, even those it
// drops, and false for everything else.
bool X11SelectionReader::handleEvent(const xcb_generic_event_t& event)
{
    // The top bit marks events sent with SendEvent, as an owner's answer is: SelectionNotify is 31
    // and arrives as 159, which the mask turns back into 31.
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_SELECTION_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
        if (notify.requestor != m_window || m_window == XCB_WINDOW_NONE)
            return false;
        // An answer to an abandoned read is dropped.
        const std::shared_ptr<Read> read = m_read;
        if (!read || !read->done || notify.selection != read->selection)
            return true;
        if (!read->listed)
            takeFormats(*read, notify);
        else
            takeData(*read, notify);
        return true;
    }
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.window != m_window || m_window == XCB_WINDOW_NONE)
            return false;
        // This copy keeps the Read and its formats alive while takeChunk uses them, as finish may
        // empty m_read meanwhile.
        const std::shared_ptr<Read> read = m_read;
        // Reading a property also deletes it, which raises a PropertyNotify of its own; only new
        // values can carry a chunk.
        if (!read || !read->done || notify.state != XCB_PROPERTY_NEW_VALUE)
            return true;
        const auto format = std::find_if(read->formats.begin(), read->formats.end(),
                                         [&notify](const Format& candidate) {
                                             // An owner writes ordinary data to the property
                                             // before sending SelectionNotify. That write is
                                             // ignored here because the format is not yet
                                             // incremental, and takeData picks it up.
                                             return candidate.incremental && !candidate.finished &&
                                                    candidate.property == notify.atom;
                                         });
        if (format != read->formats.end())
            takeChunk(*read, *format);
        return true;
    }
    return false;
}

void X11SelectionReader::takeFormats(Read& read, const xcb_selection_notify_event_t& notify)
{
    if (notify.target != m_display.atom("TARGETS"))
        return;
    if (notify.property == XCB_ATOM_NONE) {
        finish(std::nullopt, "the owner did not list its formats");
        return;
    }
    const auto listed = takeProperty(notify.property);
    if (!listed || listed->format != 32) {
        finish(std::nullopt, "the owner's list of formats could not be read");
        return;
    }
    // Format 32 packs four bytes to an atom, so 20 bytes give 5 targets.
    std::vector<xcb_atom_t> targets(listed->bytes.size() / sizeof(xcb_atom_t));
    std::copy_n(listed->bytes.data(), targets.size() * sizeof(xcb_atom_t),
                reinterpret_cast<char*>(targets.data()));
    // Answers are matched by target, so each may be listed once only: 9, 4, 9 becomes 4, 9. This
    // order is also the order of the snapshot.
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());

    // Every name asked before the first answer is awaited.
    xcb_connection_t* connection = m_display.connection();
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(targets.size());
    for (const xcb_atom_t target : targets)
        cookies.push_back(xcb_get_atom_name(connection, target));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const XcbReply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(connection, cookies[i], nullptr));
        // A target the server cannot name is skipped instead of failing the whole read.
        if (!name)
            continue;
        std::string text(xcb_get_atom_name_name(name.get()),
                         static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
        if (!isData(text))
            continue;
        Format format;
        format.target = targets[i];
        format.name = std::move(text);
        read.formats.push_back(std::move(format));
    }
    read.listed = true;
    if (read.formats.empty()) {
        finish(ClipboardSnapshot{});
        return;
    }

    std::vector<xcb_void_cookie_t> requests;
    for (std::size_t i = 0; i < read.formats.size(); ++i) {
        Format& format = read.formats[i];
        // Each format gets its own property, numbered by its index, so that answers arriving
        // together do not overwrite each other.
        format.property = m_display.atom(std::string(dataPropertyPrefix) + std::to_string(i));
        requests.push_back(xcb_convert_selection_checked(connection, m_window, read.selection,
                                                         format.target, format.property,
                                                         XCB_CURRENT_TIME));
    }
    bool refused = false;
    // The check stands left of the || so that it runs for every cookie, even after one was
    // refused.
    for (const auto cookie : requests)
        refused = XcbReply<xcb_generic_error_t>(xcb_request_check(connection, cookie)) || refused;
    if (refused) {
        finish(std::nullopt, "the X server refused to ask for a format");
        return;
    }
    // Takes the place of the deadline for the list. It covers all formats together and is not
    // extended when a chunk arrives.
    read.deadline =
        Platform::mainQueue().postAfter(dataBound, [this, weakRead = std::weak_ptr<Read>(m_read)] {
            if (weakRead.lock() == m_read)
                finish(std::nullopt, "the owner did not give every format in time");
        });
}

void X11SelectionReader::takeData(Read& read, const xcb_selection_notify_event_t& notify)
{
    const auto format =
        std::find_if(read.formats.begin(), read.formats.end(), [&notify](const Format& candidate) {
            // A repeated answer finds no match here, so it can neither replace finished data nor
            // disturb a transfer in chunks.
            return candidate.target == notify.target && !candidate.finished &&
                   !candidate.incremental;
        });
    if (format == read.formats.end())
        return;
    if (notify.property == XCB_ATOM_NONE) {
        // Refused: the snapshot goes without it.
        format->finished = true;
        format->data.clear();
        format->name.clear();
    } else {
        const auto property = takeProperty(format->property);
        if (!property) {
            finish(std::nullopt, "a format's data could not be read");
            return;
        }
        // The value of an INCR property is only a lower bound on the size, so it is neither kept
        // nor counted.
        if (property->type == m_display.atom("INCR")) {
            // Deleting the property (done) asks for the first chunk.
            format->incremental = true;
            return;
        }
        format->data = std::move(property->bytes);
        format->finished = true;
        read.bytes += format->data.size();
    }
    finishIfComplete(read);
}

// Taking the chunk deletes the property, which tells the owner to write the next one.
void X11SelectionReader::takeChunk(Read& read, Format& format)
{
    const auto chunk = takeProperty(format.property);
    if (!chunk) {
        finish(std::nullopt, "a chunk of a format could not be read");
        return;
    }
    if (chunk->bytes.empty()) {
        // An empty chunk ends the format.
        format.incremental = false;
        format.finished = true;
    } else {
        format.data += chunk->bytes;
        read.bytes += chunk->bytes.size();
    }
    finishIfComplete(read);
}

void X11SelectionReader::finishIfComplete(Read& read)
{
    // Tested before completeness and after each piece, so an oversized transfer ends early. The
    // limit is 268435456 bytes, shown as 256 MiB; exactly that much still passes.
    if (read.bytes > sizeLimit) {
        finish(std::nullopt,
               "the clipboard is larger than " + std::to_string(sizeLimit >> 20) + " MiB");
        return;
    }
    const bool complete = std::all_of(read.formats.begin(), read.formats.end(),
                                      [](const Format& each) { return each.finished; });
    if (!complete)
        return;
    ClipboardSnapshot snapshot;
    for (Format& each : read.formats)
        if (!each.name.empty())
            snapshot.push_back({.name = std::move(each.name), .data = std::move(each.data)});
    finish(std::move(snapshot));
}

// The length is given in four-byte units, 1073741823 of them, so the value comes whole; the server
// deletes a property only when nothing is left unread. A property that does not exist still gives
// a reply, with format 0 and no bytes.
std::optional<X11SelectionReader::Property> X11SelectionReader::takeProperty(xcb_atom_t property)
{
    xcb_connection_t* connection = m_display.connection();
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 1, m_window, property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4),
                               nullptr));
    if (!reply)
        return std::nullopt;
    const auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return Property{.type = reply->type,
                    .format = reply->format,
                    .bytes = std::string(value, static_cast<std::size_t>(std::max(length, 0)))};
}

void X11SelectionReader::finish(std::optional<ClipboardSnapshot> snapshot, std::string_view failure)
{
    // Emptied before the callback, so that done may start a new read without having it cleared
    // afterwards.
    const std::shared_ptr<Read> read = std::exchange(m_read, nullptr);
    if (!read || !read->done)
        return;
    if (!failure.empty())
        logFailure(lcX11, "clipboard read failed: " + std::string(failure));
    read->deadline.reset();
    // Moved out of the Read first: if done drops its subscription, the abandon step clears
    // read->done, which must not be the function now running.
    const ClipboardSnapshotPort::Done done = std::exchange(read->done, nullptr);
    done(std::move(snapshot));
}

void X11SelectionReader::finishLater(std::optional<ClipboardSnapshot> snapshot,
                                     std::string_view failure)
{
    // The failure text is copied into a string because the view may not outlive this call.
    Platform::mainQueue().post([this, weakRead = std::weak_ptr<Read>(m_read),
                                snapshot = std::move(snapshot), failure = std::string(failure)] {
        // Once the Read is gone the test stops before touching this, so a task that outlives the
        // reader does no harm.
        if (const auto read = weakRead.lock(); read && read == m_read)
            finish(snapshot, failure);
    });
}

} // namespace wordlark::x11
