// Damaged store files, files that cannot be used for now, and a second game on
// the same data folder.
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
#include "engine/trace/trace.h"

namespace zd {
namespace {

namespace fs = std::filesystem;
using test::ErrorLog;
using test::TempDir;

fs::path store_file(const TempDir& d) {
    return d.path() / SettingsStore::kFileName;
}

// Forty copies of a letter chosen by the key's number, so neighbouring keys differ and a value
// that ends up under the wrong key is likely to be noticed: 0 gives 'a', 1 gives 'b' and 26 gives
// 'a' again.
std::string filled_value(int i) {
    return std::string(40, static_cast<char>('a' + i % 26));
}

// A closed store holding enough keys to span several database pages. Written
// once through the store (each write is synced, so that is slow) and copied.
void fill_store(const TempDir& d) {
    // Both statics last until the process ends, so the slow fill runs once and later calls only
    // copy. done is set after the close, so a fill that stopped at the assertion is not taken as
    // complete.
    static TempDir filled;
    static bool done = false;
    if (!done) {
        SettingsStore s;
        ASSERT_TRUE(s.open(filled.path()));
        for (int i = 0; i < 300; ++i) s.set_string("key" + std::to_string(i), filled_value(i));
        // Closing moves the write-ahead log into the main file, so copying that one file below
        // copies all 300 keys.
        s.close();
        done = true;
    }
    fs::copy_file(filled.path() / SettingsStore::kFileName, store_file(d),
                  fs::copy_options::overwrite_existing);
}

// Every key of a filled store that s holds has its value; returns how many.
std::size_t check_filled_keys(const SettingsStore& s) {
    std::size_t n = 0;
    for (int i = 0; i < 300; ++i) {
        std::string key = "key" + std::to_string(i);
        // A missing key is no failure here. The caller decides from the returned count how many
        // had to survive.
        if (!s.has(key)) continue;
        EXPECT_EQ(s.get_string(key), filled_value(i)) << key;
        ++n;
    }
    return n;
}

bool any_corrupt_file(const TempDir& d) {
    for (auto& e : fs::directory_iterator(d.path()))
        if (e.path().filename().string().find(".corrupt") != std::string::npos) return true;
    return false;
}

std::string garbage(std::size_t n) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// The offset of the first 4096-byte page past the first whose bytes after
// its 4-byte link are `run` copies of `fill`: an overflow page of a long
// value; 0 when there is none.
std::size_t overflow_page(const std::string& bytes, char fill, std::size_t run) {
    const std::size_t page = 4096;
    for (std::size_t p = page; p + page <= bytes.size(); p += page)
        if (bytes.compare(p + 4, run, std::string(run, fill)) == 0) return p;
    return 0;
}

void run_sql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // sqlite3_open() creates a missing file, which the cases that stand for another program's
    // database rely on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SettingsStoreRecovery, DamagedFilesAreMovedAsideKeepingEveryKeyThatStillReads) {
    // damage prepares the store file in an empty folder. keeps_keys is set only where some keys
    // are certain to be readable; in the other cases any number may survive, including none.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> damage;
        bool keeps_keys = false;  // some of the filled store's keys still read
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
             // An SQLite header is 100 bytes long, so 60 bytes cut it short.
             fs::resize_file(store_file(d), 60);
         }},
        {"page overwritten",
         [](const TempDir& d) {
             fill_store(d);
             std::string bytes = test::read_bytes(store_file(d));
             // The replaced range runs from byte 4104 to 7104, inside the second 4096-byte page,
             // and this check ensures the file reaches past that page.
             ASSERT_GT(bytes.size(), 8192u);
             bytes.replace(4096 + 8, 3000, garbage(3000));
             test::write_bytes(store_file(d), bytes);
         }},
        {"last page overwritten",
         [](const TempDir& d) {
             fill_store(d);
             std::string bytes = test::read_bytes(store_file(d));
             // The pages before the last stay whole, so some of the keys must be recovered from
             // them.
             bytes.replace(bytes.size() - 4096, 4096, garbage(4096));
             test::write_bytes(store_file(d), bytes);
         },
         true},
        {"another program's database",
         [](const TempDir& d) {
             // A sound SQLite file, but without the table the store expects: readable does not
             // mean it is ours.
             run_sql(store_file(d), "CREATE TABLE scores(name TEXT, points INT)");
         }},
        {"another program's table of the same name",
         [](const TempDir& d) {
             // Here the table's name matches and its definition does not, so the name alone must
             // not be accepted.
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
        // A failed assertion inside damage returns only from that function, so the test has to ask
        // for it and stop.
        if (HasFatalFailure()) return;
        // A folder has no bytes to compare, so original stays empty and the comparison further
        // down is skipped for it.
        std::string original = fs::is_regular_file(store_file(dir))
                                   ? test::read_bytes(store_file(dir))
                                   : std::string();

        // Created after the damage is done, so lines logged while filling the store are not
        // counted.
        ErrorLog errors;
        SettingsStore s;
        auto r = s.open(dir.path());
        // A damaged file still ends in a successful open: the new store works, and moved_aside
        // tells that something happened.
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

        // What still read is carried over, each with its own value; nothing
        // is made up. Then a working store from here on.
        std::size_t kept = check_filled_keys(s);
        // check_filled_keys() counts only the known keys, so equal numbers mean the store holds no
        // key besides them.
        EXPECT_EQ(kept, s.keys().size());
        if (c.keeps_keys) {
            EXPECT_GT(kept, 0u);
        }
        EXPECT_TRUE(s.set_int("Level", 2));
        s.close();
        ASSERT_TRUE(s.open(dir.path()));
        EXPECT_EQ(s.get_int("Level"), 2);
        EXPECT_EQ(check_filled_keys(s), kept);
        // The second open must add no line, because the replacement store is sound.
        EXPECT_EQ(errors.lines.size(), 1u);
    }
}

TEST(SettingsStoreRecovery, ADamagedValueLosesOnlyItself) {
    // A long value spills onto overflow pages of its own; garbage over one of
    // them must cost that value and no other.
    TempDir dir;
    const std::string big(20000, 'Z');
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(dir.path()));
        for (int i = 0; i < 40; ++i) s.set_int("a" + std::to_string(i), i);
        s.set_string("big", big);
        for (int i = 0; i < 40; ++i) s.set_int("z" + std::to_string(i), -i);
    }
    std::string bytes = test::read_bytes(store_file(dir));
    const std::size_t page = 4096;
    std::size_t hit = overflow_page(bytes, 'Z', page - 4);
    ASSERT_NE(hit, 0u) << "no overflow page of the long value found";
    bytes.replace(hit, page, garbage(page));
    test::write_bytes(store_file(dir), bytes);

    ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    ASSERT_FALSE(r.moved_aside.empty());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("carried over 80 settings"), std::string::npos) << errors.lines[0];
    EXPECT_FALSE(s.has("big"));
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(s.get_int("a" + std::to_string(i)), i);
        EXPECT_EQ(s.get_int("z" + std::to_string(i)), -i);
    }
    // Saved in the new store, not only held for this run.
    s.close();
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.keys().size(), 80u);
}

// Descriptors of this process open on files whose path contains `part`.
std::vector<std::string> open_files_matching(const std::string& part) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        fs::path target = fs::read_symlink(e.path(), ec);
        if (!ec && target.string().find(part) != std::string::npos) out.push_back(target.string());
    }
    return out;
}

TEST(SettingsStoreRecovery, AValueThatReadsBackWrongIsDroppedByNameAndTheDamagedFileIsLetGo) {
    // A 6000-byte value keeps its tail on an overflow page. Bytes changed
    // inside that page read back without an error from SQLite; changed over
    // the page's link, the integrity check sees it but the value still reads.
    struct Case {
        const char* what;
        std::size_t at;  // into the overflow page
    } cases[] = {{"inside the value", 300}, {"over the page's link", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            SettingsStore s;
            ASSERT_TRUE(s.open(dir.path()));
            for (int i = 0; i < 20; ++i) s.set_int("a" + std::to_string(i), i);
            s.set_string("big", std::string(6000, 'Z'));
            for (int i = 0; i < 20; ++i) s.set_int("z" + std::to_string(i), -i);
        }
        std::string bytes = test::read_bytes(store_file(dir));
        std::size_t hit = overflow_page(bytes, 'Z', 1000);
        ASSERT_NE(hit, 0u) << "no overflow page of the long value found";
        bytes.replace(hit + c.at, 205, garbage(205));
        test::write_bytes(store_file(dir), bytes);

        ErrorLog errors;
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;
        ASSERT_FALSE(r.moved_aside.empty());
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_NE(errors.lines[0].find("carried over 40 settings"), std::string::npos)
            << errors.lines[0];
        EXPECT_NE(errors.lines[0].find("dropped 1 that did not: big"), std::string::npos)
            << errors.lines[0];
        EXPECT_FALSE(s.has("big"));
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(s.get_int("a" + std::to_string(i)), i);
            EXPECT_EQ(s.get_int("z" + std::to_string(i)), -i);
        }
        EXPECT_EQ(open_files_matching(r.moved_aside.filename().string()),
                  std::vector<std::string>{});
        EXPECT_EQ(open_files_matching(".corrupt"), std::vector<std::string>{});
    }
}

TEST(SettingsStoreRecovery, AStoreFromBeforeValueSumsGetsThemAndStillReadsEveryKey) {
    TempDir dir;
    run_sql(store_file(dir),
            "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; "
            "PRAGMA application_id=1514427220; "
            "INSERT INTO settings VALUES('Level', 3), ('Name', 'Mia'), ('Volume', 0.5)");
    ErrorLog errors;
    {
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;
        EXPECT_TRUE(r.moved_aside.empty());
        EXPECT_EQ(s.get_int("Level"), 3);
        EXPECT_EQ(s.get_string("Name"), "Mia");
        EXPECT_EQ(s.get_float("Volume"), 0.5f);
        EXPECT_TRUE(s.set_int("Level", 4));
    }
    // Every row has its sum now: a value changed behind the store's back is caught.
    run_sql(store_file(dir), "UPDATE settings SET value = 'Max' WHERE key = 'Name'");
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    EXPECT_FALSE(r.moved_aside.empty());
    EXPECT_FALSE(s.has("Name"));
    EXPECT_EQ(s.get_int("Level"), 4);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("dropped 1 that did not: Name"), std::string::npos)
        << errors.lines[0];
}

TEST(SettingsStoreRecovery, AStoreThatCannotBeOpenedForAMomentIsKeptWithEveryKey) {
    ZD_NEEDS_PROCESSES();
    // Out of file handles: the child may open the lock file and then `extra`
    // more. Whatever fails in there, the file stays, and the next start has it all.
    TempDir dir;
    fill_store(dir);
    std::string original = test::read_bytes(store_file(dir));
    for (int extra : {0, 1, 2}) {
        SCOPED_TRACE("file handles beyond the lock: " + std::to_string(extra));
        std::string report = test::in_child([&]() -> std::string {
            ErrorLog errors;
            int lowest = dup(0);
            ::close(lowest);
            rlimit limit{static_cast<rlim_t>(lowest + 1 + extra), static_cast<rlim_t>(lowest + 1 + extra)};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return "setrlimit failed";
            SettingsStore s;
            auto r = s.open(dir.path());
            if (r) return "opened with too few file handles";
            if (r.status != StoreOpenResult::Status::Failed) return "status " + std::to_string(int(r.status));
            if (!r.moved_aside.empty()) return "moved aside to " + r.moved_aside.string();
            if (r.message.find("progress can't be saved") == std::string::npos) return "message: " + r.message;
            if (errors.lines.size() != 1) return "expected one log line, got " + std::to_string(errors.lines.size());
            if (s.set_int("Level", 9)) return "a write claimed to be saved";
            if (s.get_int("Level") != 9) return "the value was not kept for the run";
            return "";
        });
        EXPECT_EQ(report, "");
        EXPECT_FALSE(any_corrupt_file(dir));

        ErrorLog errors;
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;
        EXPECT_TRUE(r.moved_aside.empty());
        EXPECT_TRUE(errors.lines.empty());
        EXPECT_EQ(check_filled_keys(s), 300u);
        EXPECT_FALSE(s.has("Level"));
    }
    EXPECT_TRUE(test::read_bytes(store_file(dir)) == original);
}

TEST(SettingsStoreRecovery, AReadOnlyFolderOrFileStartsAndPlaysWithoutSaving) {
    ZD_NEEDS_PROCESSES();
    struct Case {
        const char* name;
        bool folder_read_only;
        bool file_read_only;
        bool lock_file_exists;
    };
    const Case cases[] = {
        {"read-only folder", true, false, true},
        {"read-only folder, never locked there", true, false, false},
        {"read-only file", false, true, true},
        {"read-only folder and file", true, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fill_store(dir);
        if (!c.lock_file_exists) fs::remove(dir.path() / SettingsStore::kLockName);
        std::string original = test::read_bytes(store_file(dir));
        if (c.file_read_only) fs::permissions(store_file(dir), fs::perms::owner_read | fs::perms::group_read);
        if (c.folder_read_only) fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);

        std::string report = test::in_child([&]() -> std::string {
            if (!test::obey_file_permissions()) return "cannot drop the permission override";
            ErrorLog errors;
            Trace trace;
            trace.set_capture(true);
            SettingsStore s(&trace);
            auto r = s.open(dir.path());
            if (r.status != StoreOpenResult::Status::Failed) return "status " + std::to_string(int(r.status)) + ": " + r.message;
            if (!r.moved_aside.empty()) return "moved aside";
            // Plain words, once.
            if (r.message.find("progress can't be saved") == std::string::npos || r.message.find("read-only") == std::string::npos)
                return "message: " + r.message;
            if (errors.lines.size() != 1 || errors.lines[0] != r.message) return "expected the message logged once";
            // Plays on with what it read.
            if (check_filled_keys(s) != 300) return "lost keys";
            if (s.set_int("Level", 2) || s.get_int("Level") != 2) return "the write should be held, unsaved";
            if (!trace.of_kind("store").empty()) return "a store event for an unsaved write";
            if (errors.lines.size() != 1) return "a log line per write";
            return "";
        });
        EXPECT_EQ(report, "");
        fs::permissions(dir.path(), fs::perms::owner_all);
        fs::permissions(store_file(dir), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(test::read_bytes(store_file(dir)) == original);
        SettingsStore s;
        ASSERT_TRUE(s.open(dir.path()));
        EXPECT_EQ(check_filled_keys(s), 300u);
    }
}

TEST(SettingsStoreRecovery, AnEmptyFileIsANewStoreNotAnError) {
    TempDir dir;
    // To SQLite a file of zero bytes is a valid empty database, so there is nothing to recover or
    // to move aside.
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
        // This first session leaves a complete main file, so the log made below carries only the
        // change to key3.
        SettingsStore s;
        ASSERT_TRUE(s.open(live.path()));
        for (int i = 0; i < 20; ++i) s.set_int("key" + std::to_string(i), i);
    }
    // Stays open to the end of the test: closing it would move the log into the main file, and
    // there would be nothing left to copy.
    SettingsStore writer;
    ASSERT_TRUE(writer.open(live.path()));
    writer.set_int("key3", 33);  // a log that changes a table page, not the header page
    fs::path wal = store_file(live).string() + "-wal";
    ASSERT_TRUE(fs::exists(wal)) << "expected an uncheckpointed log while the store is open";
    std::string wal_bytes = test::read_bytes(wal);
    // Copying the log of a live store gives the state a killed game leaves behind, without killing
    // one.
    test::write_bytes(store_file(dir).string() + "-wal", wal_bytes);
    test::write_bytes(store_file(dir), garbage(4096));

    ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    ASSERT_FALSE(r.moved_aside.empty());
    // The log takes the new name of the store file plus "-wal", so the two still belong together
    // for anyone who examines them.
    EXPECT_TRUE(test::read_bytes(r.moved_aside.string() + "-wal") == wal_bytes);
    // Not even key3, whose page is in the log, may turn up in the new store.
    EXPECT_TRUE(s.keys().empty());
    EXPECT_EQ(errors.lines.size(), 1u);
}

TEST(SettingsStoreRecovery, RepeatedDamageNeverOverwritesAnEarlierCorruptFile) {
    TempDir dir;
    ErrorLog errors;
    std::vector<fs::path> moved;
    for (int i = 0; i < 3; ++i) {
        // The number makes each broken file different, as garbage() returns the same bytes every
        // time. The store of the previous pass is already closed, because it lives inside the
        // loop.
        test::write_bytes(store_file(dir), "broken " + std::to_string(i) + garbage(200));
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;
        moved.push_back(r.moved_aside);
    }
    for (int i = 0; i < 3; ++i) {
        // "broken 0" is 8 characters long, enough to tell which round a file came from.
        EXPECT_EQ(test::read_bytes(moved[i]).substr(0, 8), "broken " + std::to_string(i));
        for (int j = 0; j < i; ++j) EXPECT_NE(moved[i], moved[j]);
    }
    EXPECT_EQ(errors.lines.size(), 3u);
}

TEST(SettingsStoreRecovery, AWriteThatCannotBeSavedIsKeptForTheRunAndHarmsNothing) {
    ZD_NEEDS_PROCESSES();
    // A full disk, simulated with a file size limit in a child process.
    TempDir dir;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // fail the write with EFBIG instead of dying
        ErrorLog errors;
        Trace trace;
        trace.set_capture(true);
        SettingsStore s(&trace);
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
        // Only the saved write is told as one.
        auto events = trace.of_kind("store");
        if (events.size() != 1 || events[0]["key"] != "Level") _exit(16);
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
    ZD_NEEDS_PROCESSES();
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

TEST(SettingsStoreLock, AFolderThatCannotBeCreatedPlaysOnInMemory) {
    TempDir dir;
    // A plain file stands where a parent folder is needed, so creating "sub" fails whatever rights
    // the user has.
    test::write_bytes(dir.path() / "file", "x");
    ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path() / "file" / "sub");
    EXPECT_EQ(r.status, StoreOpenResult::Status::Failed);
    EXPECT_NE(r.message.find("data folder"), std::string::npos) << r.message;
    EXPECT_EQ(errors.lines.size(), 1u);
    // Held for the run, and said not to be saved.
    EXPECT_FALSE(s.set_int("Level", 1));
    EXPECT_EQ(s.get_int("Level"), 1);
}

}  // namespace
}  // namespace zd
