#include "event_loop.h"
#include "fake_platform.h"
#include "qt_display.h"
#include "qt_main_queue.h"
#include "temporary_folder.h"
#include "x11_clipboard_snapshot.h"
#include "x11_selection_reader.h"
#include "xcb_reply.h"

#include <QClipboard>
#include <QGuiApplication>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace wordlark {
namespace {

using x11::X11ClipboardSnapshot;

// Bytes no text encoding would leave alone: every byte value, at random.
std::string randomBytes(std::size_t size)
{
    std::mt19937 generator(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& each : bytes)
        each = static_cast<char>(byte(generator));
    return bytes;
}

// The reader on the test's real X server, with the real main queue for its
// bounds; the log and the rest are fakes.
class X11ClipboardSnapshotTest : public testing::Test {
protected:
    // Reads the clipboard and waits for the outcome, serving the event loop.
    std::optional<ClipboardSnapshot> readClipboard()
    {
        bool told = false;
        std::optional<ClipboardSnapshot> result;
        const Subscription read = snapshot.read([&](std::optional<ClipboardSnapshot> read) {
            told = true;
            result = std::move(read);
        });
        EXPECT_TRUE(test::spinUntil([&] { return told; }, std::chrono::seconds(15)));
        return result;
    }
    // xclip takes the clipboard from a process of its own, once the command
    // has ended, and serves it until another program takes it.
    void copyWithXclip(const std::string& bytes, const std::string& target = {})
    {
        const auto file = folder.path() / "copied";
        std::ofstream(file, std::ios::binary) << bytes;
        std::vector<std::string> command{"xclip", "-i", "-selection", "clipboard"};
        if (!target.empty())
            command.insert(command.end(), {"-t", target});
        command.push_back(file.string());
        test::runServing(command);
    }
    // Reads until the snapshot is the one expected, which it is once xclip
    // has taken the clipboard: until then the reads find the owner before.
    bool readsAsExpected(const ClipboardSnapshot& expected)
    {
        return test::spinUntil([&] { return readClipboard() == expected; });
    }
    static std::string pasteWithXclip(const std::string& target)
    {
        return test::runServing({"xclip", "-o", "-selection", "clipboard", "-t", target}).output;
    }

    test::FakePlatform platform;
    QtMainQueue mainQueue;
    Platform::Installation realQueue{[this] {
        PlatformPorts ports{.preferences = &platform.preferences, .mainQueue = &mainQueue};
        return ports;
    }()};
    test::TemporaryFolder folder;
    X11ClipboardSnapshot snapshot{test::qtDisplay()};
};

TEST_F(X11ClipboardSnapshotTest, ReadsTextAndImagesByteForByteLargeOnesInChunks)
{
    const std::string text = "Grüße\r\nfrom xclip, 日本語 🙂\n";
    copyWithXclip(text);
    EXPECT_TRUE(readsAsExpected({{"text/plain", text}}));

    // Above xclip's largest single property: it sends INCR chunks.
    const std::string image = randomBytes(5'000'000);
    copyWithXclip(image, "image/png");
    EXPECT_TRUE(readsAsExpected({{"image/png", image}}));
}

// Offered back, each format reads as it was, and the clipboard is this
// program's until another takes it.
TEST_F(X11ClipboardSnapshotTest, AnOfferedSnapshotServesEveryFormatAsItWas)
{
    const std::string image = randomBytes(300'000);
    const ClipboardSnapshot offered{
        {"text/plain", "Grüße 🙂"}, {"image/png", image}, {"text/html", "<b>bold</b>"}};
    snapshot.offer(offered);
    EXPECT_TRUE(snapshot.ownsClipboard());
    EXPECT_EQ(pasteWithXclip("UTF8_STRING"), "Grüße 🙂");
    EXPECT_EQ(pasteWithXclip("image/png"), image);
    EXPECT_EQ(pasteWithXclip("text/html"), "<b>bold</b>");
    // Read through the X server from this very program, served by its
    // event loop meanwhile: every format comes back, TARGETS and the like
    // left out.
    std::optional<ClipboardSnapshot> read = readClipboard();
    ASSERT_TRUE(read);
    std::sort(read->begin(), read->end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    EXPECT_EQ(*read, (ClipboardSnapshot{{"image/png", image},
                                        {"text/html", "<b>bold</b>"},
                                        {"text/plain", "Grüße 🙂"}}));

    // An empty snapshot leaves the clipboard to nobody.
    snapshot.offer({});
    EXPECT_EQ(readClipboard(), ClipboardSnapshot{});

    snapshot.offer(offered);
    copyWithXclip("another program's text");
    EXPECT_TRUE(test::spinUntil([&] { return !snapshot.ownsClipboard(); }));
}

// The X11 text targets, which Qt serves from its one text/plain, fold into
// that in the best encoding offered; other formats keep their names and order.
TEST(X11ClipboardSnapshotFoldTest, TextTargetsFoldIntoOneTextFormat)
{
    struct Row {
        ClipboardSnapshot read;
        ClipboardSnapshot offered;
    };
    const std::vector<Row> rows{
        {{{"TEXT", "t"}, {"UTF8_STRING", "ü"}, {"STRING", "\xfc"}, {"text/plain", "u"}},
         {{"text/plain", "ü"}}},
        {{{"image/png", "png"}, {"STRING", "caf\xe9"}, {"COMPOUND_TEXT", "c"}},
         {{"image/png", "png"}, {"text/plain", "café"}}},
        {{{"text/plain", "plain"}, {"text/html", "<p>"}, {"STRING", "latin"}},
         {{"text/plain", "plain"}, {"text/html", "<p>"}}},
        {{{"COMPOUND_TEXT", "c"}}, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(X11ClipboardSnapshot::forQt(row.read), row.offered);
}

// An owner of the clipboard on a connection of its own that never answers.
class SilentOwner {
public:
    SilentOwner() : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, 0, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const x11::XcbReply<xcb_intern_atom_reply_t> clipboard(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr));
        xcb_set_selection_owner(m_connection, window, clipboard->atom, XCB_CURRENT_TIME);
        // Answered once the server has made it the owner.
        const x11::XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, clipboard->atom), nullptr));
    }
    ~SilentOwner() { xcb_disconnect(m_connection); }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

private:
    xcb_connection_t* m_connection;
};

TEST_F(X11ClipboardSnapshotTest, AnOwnerThatNeverAnswersGivesNothingAndSaysSo)
{
    platform.enableLogging();
    const SilentOwner owner;
    ASSERT_TRUE(test::spinUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }));
    EXPECT_EQ(readClipboard(), std::nullopt);
    EXPECT_EQ(platform.logLines(),
              std::vector<std::string>{
                  "clipboard read failed: the owner did not list its formats in time"});
}

} // namespace
} // namespace wordlark
