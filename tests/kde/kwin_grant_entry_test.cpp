// KWin's own reading of the launcher entries that let it offer typing (fake
// input) to a build: copies of a probe at awkward paths ask a headless KWin
// for fake input. KWin grants it to every path whose entry Wordlark writes.
// For the paths Wordlark refuses, KWin does not honour the entry the desktop
// entry rules ask for, which is why they are refused.

#include "desktop_entry_exec.h"
#include "kwin_grant_entry_store.h"
#include "kwin_session.h"
#include "launcher_readers.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

namespace wordlark::test {
namespace {

TEST(KwinGrantEntryTest, KwinOffersFakeInputToEveryPathTheEntryNames)
{
    TemporaryFolder folder;
    struct Probe {
        std::filesystem::path path;
        bool named;
    };
    std::vector<Probe> probes;
    KwinSession::Options options;
    for (const std::string& name : awkwardFolderNames()) {
        const auto path = folder.makeFolder(name) / "probe";
        std::filesystem::copy_file(WORDLARK_FAKE_INPUT_PROBE, path);
        const bool named = !wayland::KwinGrantEntryStore::entryText(path).empty();
        if (named) {
            options.fakeInputPrograms.push_back(path);
        } else {
            options.launcherEntries.push_back("[Desktop Entry]\n"
                                              "Type=Application\n"
                                              "Name=Probe\n"
                                              "Exec=" +
                                              DesktopEntryExec::argument(path.string()).value() +
                                              "\n"
                                              "NoDisplay=true\n"
                                              "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
        }
        probes.push_back({path, named});
    }
    KwinSession kwin(options);
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.path.string());
        EXPECT_EQ(runCommand({probe.path.string()}).output,
                  probe.named ? "offered\n" : "not offered\n");
    }
}

} // namespace
} // namespace wordlark::test
