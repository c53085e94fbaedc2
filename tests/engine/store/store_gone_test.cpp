// A data folder or store file that goes away while the game runs: removed,
// renamed, replaced. The store makes it again with everything it holds, or
// says once that progress can't be saved; a `store` event means saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "engine/store/settings_store.h"
#include "engine/store/store_test_util.h"
#include "engine/trace/trace.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using test::ErrorLog;
using test::TempDir;

std::vector<std::string> stored_keys(const Trace& trace) {
    std::vector<std::string> out;
    for (auto& e : trace.of_kind("store")) out.push_back(e["key"].get<std::string>());
    return out;
}

TEST(SettingsStoreGone, AFolderOrFileThatWentAwayIsMadeAgainWithEveryValue) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& data)> fault;
    } cases[] = {
        {"folder removed", [](const fs::path& d) { fs::remove_all(d); }},
        {"folder renamed", [](const fs::path& d) { fs::rename(d, d.string() + ".old"); }},
        {"file removed",
         [](const fs::path& d) {
             for (const char* f : {"settings.db", "settings.db-wal", "settings.db-shm"})
                 fs::remove(d / f);
         }},
        {"file replaced by an older copy",
         [](const fs::path& d) {
             fs::copy_file(d.string() + ".snapshot", d / "settings.db.new");
             fs::rename(d / "settings.db.new", d / "settings.db");
             fs::remove(d / "settings.db-wal");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        fs::path data = root.path() / "zooday";
        {
            // An older store, for the case that puts it back over the live one.
            SettingsStore old;
            ASSERT_TRUE(old.open(data));
            old.set_int("Level", 0);
            old.set_string("Stale", "only in the old copy");
            old.close();
            fs::copy_file(data / "settings.db", data.string() + ".snapshot");
            fs::remove_all(data);
        }
        ErrorLog errors;
        Trace trace;
        trace.set_capture(true);
        SettingsStore s(&trace);
        ASSERT_TRUE(s.open(data));
        ASSERT_TRUE(s.set_int("Level", 1));
        ASSERT_TRUE(s.set_string("Name", "Mia"));
        c.fault(data);
        EXPECT_TRUE(s.set_int("Level", 2));
        EXPECT_TRUE(s.set_float("Volume", 0.5f));
        EXPECT_EQ(stored_keys(trace),
                  (std::vector<std::string>{"Level", "Name", "Level", "Volume"}));
        EXPECT_TRUE(errors.lines.empty()) << errors.lines[0];
        s.close();

        SettingsStore next;
        ASSERT_TRUE(next.open(data));
        EXPECT_EQ(next.get_int("Level"), 2);
        EXPECT_EQ(next.get_string("Name"), "Mia");
        EXPECT_EQ(next.get_float("Volume"), 0.5f);
    }
}

TEST(SettingsStoreGone, AFolderThatCannotBeMadeAgainIsSaidOnceAndNoWriteIsToldAsSaved) {
    TempDir root;
    fs::path parent = root.path() / "share";
    fs::path data = parent / "zooday";
    ErrorLog errors;
    Trace trace;
    trace.set_capture(true);
    SettingsStore s(&trace);
    ASSERT_TRUE(s.open(data));
    ASSERT_TRUE(s.set_int("Level", 1));
    // The folder goes, and a file now stands where its parent was.
    fs::remove_all(parent);
    test::write_bytes(parent, "not a folder");
    for (int level = 2; level <= 4; ++level) EXPECT_FALSE(s.set_int("Level", level));
    EXPECT_FALSE(s.set_string("Name", "Mia"));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("progress can't be saved"), std::string::npos)
        << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("went away"), std::string::npos) << errors.lines[0];
    EXPECT_EQ(stored_keys(trace), (std::vector<std::string>{"Level"}));
    // The run plays on with what it holds.
    EXPECT_EQ(s.get_int("Level"), 4);
    EXPECT_EQ(s.get_string("Name"), "Mia");
}

}  // namespace
}  // namespace zd
