// Unreadable store files and a second game on the same data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "engine/store/settings_store.h"
#include "engine/store/store_test_util.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using test::ErrorLog;
using test::TempDir;

fs::path store_file(const TempDir& d) {
    return d.path() / SettingsStore::kFileName;
}

// A closed store holding enough keys to span several database pages.
void fill_store(const TempDir& d) {
    SettingsStore s;
    ASSERT_TRUE(s.open(d.path()));
    for (int i = 0; i < 300; ++i)
        s.set_string("key" + std::to_string(i), std::string(40, static_cast<char>('a' + i % 26)));
}

std::string garbage(std::size_t n) {
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SettingsStoreRecovery, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const TempDir& d) { test::write_bytes(store_file(d), garbage(5000)); }},
        {"text file", [](const TempDir& d) { test::write_bytes(store_file(d), "Level=3\n"); }},
        {"truncated to half",
         [](const TempDir& d) {
             fill_store(d);
             fs::resize_file(store_file(d), fs::file_size(store_file(d)) / 2);
         }},
        {"truncated inside the header",
         [](const TempDir& d) {
             fill_store(d);
             fs::resize_file(store_file(d), 60);
         }},
        {"page overwritten",
         [](const TempDir& d) {
             fill_store(d);
             std::string bytes = test::read_bytes(store_file(d));
             ASSERT_GT(bytes.size(), 8192u);
             bytes.replace(4096 + 8, 3000, garbage(3000));
             test::write_bytes(store_file(d), bytes);
         }},
        {"another program's database",
         [](const TempDir& d) {
             run_sql(store_file(d), "CREATE TABLE scores(name TEXT, points INT)");
         }},
        {"another program's table of the same name",
         [](const TempDir& d) {
             run_sql(store_file(d), "CREATE TABLE settings(key TEXT, value)");
         }},
        {"our file with the table gone",
         [](const TempDir& d) {
             fill_store(d);
             run_sql(store_file(d), "DROP TABLE settings; CREATE TABLE other(x)");
         }},
        {"a folder in its place", [](const TempDir& d) { fs::create_directory(store_file(d)); }},
    };

    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.damage(dir);
        if (HasFatalFailure()) return;
        std::string original = fs::is_regular_file(store_file(dir))
                                   ? test::read_bytes(store_file(dir))
                                   : std::string();

        ErrorLog errors;
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;

        // One clear line naming the file and where it went.
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find(store_file(dir).string()), std::string::npos)
            << errors.lines[0];
        EXPECT_NE(errors.lines[0].find(r.moved_aside.string()), std::string::npos)
            << errors.lines[0];

        // Kept byte for byte under a .corrupt name beside the new store.
        ASSERT_FALSE(r.moved_aside.empty());
        EXPECT_EQ(r.moved_aside.parent_path(), dir.path());
        EXPECT_NE(r.moved_aside.filename().string().find(".corrupt"), std::string::npos);
        ASSERT_TRUE(fs::exists(r.moved_aside));
        if (fs::is_regular_file(r.moved_aside)) {
            EXPECT_TRUE(test::read_bytes(r.moved_aside) == original) << "the file was changed";
        }

        // Empty, and a working store from here on.
        EXPECT_TRUE(s.keys().empty());
        EXPECT_EQ(s.get_int("Level"), 0);
        EXPECT_TRUE(s.set_int("Level", 2));
        s.close();
        ASSERT_TRUE(s.open(dir.path()));
        EXPECT_EQ(s.get_int("Level"), 2);
        EXPECT_EQ(errors.lines.size(), 1u);
    }
}

TEST(SettingsStoreRecovery, AnEmptyFileIsANewStoreNotAnError) {
    TempDir dir;
    test::write_bytes(store_file(dir), "");
    ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(r.moved_aside.empty());
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_TRUE(s.set_int("Level", 1));
}

TEST(SettingsStoreRecovery, TheJournalOfAnUnreadableStoreGoesAsideWithIt) {
    // A game killed while writing leaves a write-ahead log beside the store.
    // If the store itself is then damaged, that log must go aside with it:
    // replayed into the new, empty store it would graft pages of the old one.
    TempDir live, dir;
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(live.path()));
        for (int i = 0; i < 20; ++i) s.set_int("key" + std::to_string(i), i);
    }
    SettingsStore writer;
    ASSERT_TRUE(writer.open(live.path()));
    writer.set_int("key3", 33);  // a log that changes a table page, not the header page
    fs::path wal = store_file(live).string() + "-wal";
    ASSERT_TRUE(fs::exists(wal)) << "expected an uncheckpointed log while the store is open";
    std::string wal_bytes = test::read_bytes(wal);
    test::write_bytes(store_file(dir).string() + "-wal", wal_bytes);
    test::write_bytes(store_file(dir), garbage(4096));

    ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    ASSERT_FALSE(r.moved_aside.empty());
    EXPECT_TRUE(test::read_bytes(r.moved_aside.string() + "-wal") == wal_bytes);
    EXPECT_TRUE(s.keys().empty());
    EXPECT_EQ(errors.lines.size(), 1u);
}

TEST(SettingsStoreRecovery, RepeatedDamageNeverOverwritesAnEarlierCorruptFile) {
    TempDir dir;
    ErrorLog errors;
    std::vector<fs::path> moved;
    for (int i = 0; i < 3; ++i) {
        test::write_bytes(store_file(dir), "broken " + std::to_string(i) + garbage(200));
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;
        moved.push_back(r.moved_aside);
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(test::read_bytes(moved[i]).substr(0, 8), "broken " + std::to_string(i));
        for (int j = 0; j < i; ++j) EXPECT_NE(moved[i], moved[j]);
    }
    EXPECT_EQ(errors.lines.size(), 3u);
}

TEST(SettingsStoreRecovery, AWriteThatCannotBeSavedIsKeptForTheRunAndHarmsNothing) {
    // A full disk, simulated with a file size limit in a child process.
    TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // fail the write with EFBIG instead of dying
        ErrorLog errors;
        SettingsStore s;
        if (!s.open(dir.path()) || !s.set_int("Level", 1)) _exit(10);
        rlimit limit{1 << 16, 1 << 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
        std::string big(1 << 18, 'x');
        if (s.set_string("big", big)) _exit(12);
        if (s.get_string("big") != big) _exit(13);
        if (s.set_string("big2", big)) _exit(14);
        // One line for the run of failures, not one per write.
        if (errors.lines.size() != 1 || errors.lines[0].find("\"big\"") == std::string::npos)
            _exit(15);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "failed check in the child";

    ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(r.moved_aside.empty());
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(s.get_int("Level"), 1);
    EXPECT_FALSE(s.has("big"));
    EXPECT_FALSE(s.has("big2"));
}

TEST(SettingsStoreLock, ASecondGameOnTheSameFolderIsRefused) {
    TempDir dir;
    SettingsStore first;
    ASSERT_TRUE(first.open(dir.path()));
    first.set_int("Level", 1);

    SettingsStore second;
    auto r = second.open(dir.path());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.status, StoreOpenResult::Status::Locked);
    EXPECT_NE(r.message.find(dir.path().string()), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("in use by another running game"), std::string::npos) << r.message;
    EXPECT_FALSE(second.is_open());

    // Another process is refused the same way.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SettingsStore other;
        auto rc = other.open(dir.path());
        _exit(rc.status == StoreOpenResult::Status::Locked ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The holder is unharmed and the folder frees up when it closes.
    EXPECT_TRUE(first.set_int("Level", 2));
    EXPECT_EQ(first.get_int("Level"), 2);
    EXPECT_TRUE(fs::exists(store_file(dir)));
    first.close();
    ASSERT_TRUE(second.open(dir.path()));
    EXPECT_EQ(second.get_int("Level"), 2);
}

TEST(SettingsStoreLock, AFolderThatCannotBeCreatedIsAnError) {
    TempDir dir;
    test::write_bytes(dir.path() / "file", "x");
    SettingsStore s;
    auto r = s.open(dir.path() / "file" / "sub");
    EXPECT_EQ(r.status, StoreOpenResult::Status::Failed);
    EXPECT_NE(r.message.find("data folder"), std::string::npos) << r.message;
    // Still usable in memory.
    EXPECT_TRUE(s.set_int("Level", 1));
    EXPECT_EQ(s.get_int("Level"), 1);
}

}  // namespace
}  // namespace zd
