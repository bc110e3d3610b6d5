#include "port_kit.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace wordlark {
namespace {

// Writes its name into a shared record when it goes.
struct Recorder {
    Recorder(std::vector<std::string>& record, std::string name)
        : record(record), name(std::move(name))
    {
    }
    ~Recorder() { record.push_back(name); }
    std::vector<std::string>& record;
    std::string name;
};
struct Connection : Recorder {
    using Recorder::Recorder;
};
struct Layouts : Recorder {
    using Recorder::Recorder;
};

// An object may use whatever was made before it, up to its own end: the kit
// ends them newest first, shared ones among the rest in the order made.
TEST(PortKitTest, ObjectsGoNewestFirst)
{
    std::vector<std::string> gone;
    {
        PortKit kit;
        kit.share(std::make_unique<Connection>(gone, "connection"));
        kit.make<Recorder>(gone, "workspace");
        kit.shared<Layouts>([&] { return std::make_unique<Layouts>(gone, "layouts"); });
        kit.make<Recorder>(gone, "keystroke");
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"keystroke", "layouts", "workspace", "connection"}));
}

TEST(PortKitTest, ASharedObjectIsMadeOnceForEveryoneWhoAsks)
{
    std::vector<std::string> gone;
    PortKit kit;
    EXPECT_EQ(kit.find<Layouts>(), nullptr);
    int made = 0;
    const auto make = [&] {
        ++made;
        return std::make_unique<Layouts>(gone, "layouts");
    };
    Layouts& first = kit.shared<Layouts>(make);
    Layouts& second = kit.shared<Layouts>(make);
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(kit.find<Layouts>(), &first);
    EXPECT_EQ(&kit.get<Layouts>(), &first);
    EXPECT_EQ(made, 1);
    // Kept but not shared: not found by its type.
    kit.make<Connection>(gone, "connection");
    EXPECT_EQ(kit.find<Connection>(), nullptr);
}

TEST(PortKitDeathTest, AnObjectNeededButNeverSharedEndsTheProgramWithAMessage)
{
    PortKit kit;
    EXPECT_DEATH(kit.get<Layouts>(), "no back-end shared");
}

} // namespace
} // namespace wordlark
