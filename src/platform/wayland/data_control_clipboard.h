#pragma once

#include "clipboard_snapshot_port.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct zwlr_data_control_device_v1;
struct zwlr_data_control_offer_v1;

namespace wordlark::wayland {

class WaylandDisplay;

// The clipboard read and set through wlr data-control on Wordlark's own
// connection, which compositors that offer it (sway, KWin) serve to a
// program without the keyboard, unlike the core protocol Qt speaks. The
// device follows the selection as it changes; a read asks for every MIME type
// of the current one at once, each through a pipe followed in the event loop.
// A snapshot offered is served from a data source of Wordlark's own, each
// request written without blocking.
class DataControlClipboard final : public ClipboardSnapshotPort {
public:
    // The owner gives every format within this.
    static constexpr std::chrono::milliseconds dataBound{10000};
    // A selection larger than this in all is not read.
    static constexpr std::size_t sizeLimit = std::size_t{256} << 20;

    // The display must offer zwlr_data_control_manager_v1 and a seat.
    explicit DataControlClipboard(WaylandDisplay& display);
    ~DataControlClipboard() override;
    DataControlClipboard(const DataControlClipboard&) = delete;
    DataControlClipboard& operator=(const DataControlClipboard&) = delete;

    Subscription read(Done done) override;
    void offer(const ClipboardSnapshot& snapshot) override;
    // A snapshot served now, or Qt's own data (a prompt).
    bool ownsClipboard() override;
    std::string unavailableReason() override { return {}; }

private:
    struct Offer;
    struct Read;
    struct Source;
    struct Outgoing;

    // The compositor's news of the selection.
    void announce(zwlr_data_control_offer_v1* offer);
    void select(zwlr_data_control_offer_v1* offer);
    void deviceFinished();
    // Reads what a pipe has for the read under way; ends the read when done.
    void takeAvailable(std::size_t index);
    void finish(std::optional<ClipboardSnapshot> snapshot, std::string_view failure = {});
    // Serves one request for the snapshot offered; takes the descriptor.
    void send(const std::string& mimeType, int descriptor);
    void write(Outgoing& outgoing);

    WaylandDisplay& m_display;
    zwlr_data_control_device_v1* m_device = nullptr;
    // Offers announced but not yet made the selection.
    std::map<zwlr_data_control_offer_v1*, std::unique_ptr<Offer>> m_announced;
    std::unique_ptr<Offer> m_selection;
    std::shared_ptr<Read> m_read;
    std::unique_ptr<Source> m_source;
    std::map<Outgoing*, std::unique_ptr<Outgoing>> m_outgoing;
};

} // namespace wordlark::wayland
