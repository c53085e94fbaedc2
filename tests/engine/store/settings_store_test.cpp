/*
 * Checks that the settings store keeps typed values by key, in memory and in an SQLite file inside
 * a folder, and that writes are reported as trace events. The tests of persistence write through
 * one store, let it close or go out of scope, and open the folder again, so that the values must
 * come from the file and not from memory. Other tests leave the store unopened, where it works
 * from memory alone. The last test covers the choice of the default data folder, which depends on
 * environment variables it changes and then puts back.
 */
#include "engine/store/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/world.h"
#include "engine/store/data_dir.h"
#include "engine/store/store_test_util.h"
#include "engine/trace/trace.h"

namespace zd {
namespace {

using test::TempDir;

TEST(SettingsStore, AbsentKeysReadAsZeroAndWritesAreReadBackTyped) {
    TempDir dir;
    SettingsStore s;
    ASSERT_TRUE(s.open(dir.path()));

    EXPECT_FALSE(s.has("Level"));
    EXPECT_EQ(s.get_int("Level"), 0);
    EXPECT_EQ(s.get_float("side"), 0.0f);
    EXPECT_EQ(s.get_string("name"), "");
    // The typed getters give the same zero for a missing key and a stored 0; has() and get() tell
    // them apart.
    EXPECT_FALSE(s.get("Level").has_value());

    EXPECT_TRUE(s.set_int("Level", 3));
    EXPECT_TRUE(s.set_float("side", 90.5f));
    EXPECT_TRUE(s.set_string("name", "Ann"));
    EXPECT_TRUE(s.has("Level"));
    EXPECT_EQ(s.get_int("Level"), 3);
    EXPECT_EQ(s.get_float("side"), 90.5f);
    EXPECT_EQ(s.get_string("name"), "Ann");

    // Keys are case-sensitive: "TAsk" and "Task" are different keys.
    s.set_int("TAsk", 4);
    EXPECT_FALSE(s.has("Task"));
    EXPECT_EQ(s.get_int("Task"), 0);

    // A key read as another type than it holds reads as absent would, but exists.
    EXPECT_EQ(s.get_int("side"), 0);
    EXPECT_EQ(s.get_float("Level"), 0.0f);
    EXPECT_EQ(s.get_string("Level"), "");
    EXPECT_TRUE(s.has("side"));

    // A write replaces both value and type.
    s.set_float("Level", 1.25f);
    EXPECT_EQ(s.get_int("Level"), 0);
    EXPECT_EQ(s.get_float("Level"), 1.25f);
    s.set_int("Level", 2);
    EXPECT_EQ(s.get_int("Level"), 2);
}

TEST(SettingsStore, ValuesSurviveReopen) {
    struct Case {
        const char* key;
        SettingValue value;
    };
    // "a\0b" is given its length of 3, since a plain literal would end at the NUL and store just
    // "a". The int32_t and float forms choose which alternative of the variant is stored.
    const Case cases[] = {
        {"Level", std::int32_t{4}},
        {"neg", std::int32_t{-17}},
        {"max", std::numeric_limits<std::int32_t>::max()},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"zero", std::int32_t{0}},  // present, unlike an absent key
        {"side", 0.1f},             // not exactly representable: must round-trip bit for bit
        {"negzero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"text", std::string("h\xC3\xA9llo \"quoted\" 'x'); DROP TABLE settings;--")},
        {"empty", std::string()},
        {"nul", std::string("a\0b", 3)},
        {"", std::int32_t{9}},
        {"k\xC3\xA9y with spaces", std::int32_t{5}},
    };

    TempDir dir;
    {
        // This store is destroyed at the end of the block, so the reads below can be answered by
        // the file alone.
        SettingsStore s;
        ASSERT_TRUE(s.open(dir.path()));
        for (auto& c : cases) EXPECT_TRUE(s.set(c.key, c.value)) << c.key;
        // An overwrite keeps only the last value.
        s.set_int("over", 1);
        s.set_int("over", 2);
    }
    SettingsStore s;
    ASSERT_TRUE(s.open(dir.path()));
    for (auto& c : cases) {
        auto got = s.get(c.key);
        ASSERT_TRUE(got.has_value()) << c.key;
        // The type is compared first: std::get<float> below would throw if the value came back as
        // another one.
        ASSERT_EQ(got->index(), c.value.index()) << c.key;
        if (auto* f = std::get_if<float>(&c.value)) {
            float g = std::get<float>(*got);
            // -0.0f == 0.0f is true, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(g), std::signbit(*f)) << c.key;
            EXPECT_EQ(g, *f) << c.key;
        } else {
            EXPECT_EQ(*got, c.value) << c.key;
        }
    }
    EXPECT_EQ(s.get_int("over"), 2);
    // The 13 cases and "over", written twice but held once, make 14 keys.
    EXPECT_EQ(s.keys().size(), std::size(cases) + 1);
}

TEST(SettingsStore, ValuesStoredByOtherMeansAreHonoured) {
    TempDir dir;
    {
        SettingsStore s;
        // Opening a store creates the table that the INSERT below relies on.
        ASSERT_TRUE(s.open(dir.path()));
    }
    // Another tool edits the closed store directly.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / SettingsStore::kFileName).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db,
                  "INSERT INTO settings(key, value) VALUES('IsAdOff', 1), ('huge', 1099511627776), "
                  "('tiny', -1099511627776), ('blob', x'0102'), ('null', NULL)",
                  nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    test::ErrorLog errors;
    SettingsStore s;
    auto r = s.open(dir.path());
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(s.get_int("IsAdOff"), 1);
    // Out-of-range integers saturate instead of wrapping to a different meaning.
    EXPECT_EQ(s.get_int("huge"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(s.get_int("tiny"), std::numeric_limits<std::int32_t>::min());
    // Values of no type we know read as absent, and can be written over.
    EXPECT_FALSE(s.has("blob"));
    EXPECT_FALSE(s.has("null"));
    EXPECT_TRUE(s.set_int("blob", 3));
    s.close();
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.get_int("blob"), 3);
}

TEST(SettingsStore, WithoutAFolderValuesLiveInMemoryUntilOpenLoadsTheFolder) {
    TempDir dir;
    {
        SettingsStore s;
        ASSERT_TRUE(s.open(dir.path()));
        s.set_int("Level", 2);
    }
    SettingsStore s;
    EXPECT_FALSE(s.is_open());
    // A write without a folder still reports success, although the open() below drops it.
    EXPECT_TRUE(s.set_int("Player", 1));
    EXPECT_EQ(s.get_int("Player"), 1);

    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.get_int("Level"), 2);
    // open() replaces what was in memory with the folder's contents; the two are not merged.
    EXPECT_FALSE(s.has("Player"));
    EXPECT_EQ(s.file(), dir.path() / SettingsStore::kFileName);

    // Closing keeps what was read, but later writes no longer reach the file.
    s.close();
    EXPECT_EQ(s.get_int("Level"), 2);
    s.set_int("Level", 3);
    ASSERT_TRUE(s.open(dir.path()));
    EXPECT_EQ(s.get_int("Level"), 2);
}

TEST(SettingsStore, RewritingAValueAfterReopenStillReachesTheFile) {
    // The store skips writes of the value the file already holds; that must
    // never skip a value the file does not hold.
    TempDir a, b;
    SettingsStore s;
    ASSERT_TRUE(s.open(a.path()));
    s.set_int("Level", 4);
    // The store has 4 in memory for "Level" from the first folder, so a skip based on that would
    // lose the write below. Opening b must make it forget what a held.
    ASSERT_TRUE(s.open(b.path()));  // empty folder
    s.set_int("Level", 4);
    s.set_int("Level", 4);
    s.close();
    ASSERT_TRUE(s.open(b.path()));
    EXPECT_EQ(s.get_int("Level"), 4);
}

TEST(SettingsStore, AFolderNamedLikeADatabaseUriIsJustAFolder) {
    // "file:...?mode=memory" would open a throw-away database if the name
    // reached SQLite as given; the writes must land in the folder of that name.
    TempDir dir;
    // The destructor restores the working directory even when an ASSERT returns early, and it runs
    // before that of dir, which was declared earlier.
    struct Cwd {
        std::filesystem::path saved = std::filesystem::current_path();
        ~Cwd() { std::filesystem::current_path(saved); }
    } restore;
    std::filesystem::current_path(dir.path());
    // The name is relative so that it begins with "file:", the form SQLite could read as a URI; a
    // full path would hide the case.
    const char* name = "file:saves?mode=memory&cache=shared";
    {
        SettingsStore s;
        auto r = s.open(name);
        ASSERT_TRUE(r) << r.message;
        s.set_int("Level", 3);
    }
    SettingsStore s;
    ASSERT_TRUE(s.open(name));
    EXPECT_EQ(s.get_int("Level"), 3);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / name / SettingsStore::kFileName));
}

TEST(SettingsStore, EachWriteEmitsAStoreEvent) {
    Trace trace;
    trace.set_capture(true);
    SettingsStore s(&trace);
    // No folder is open here: events do not depend on a file.
    s.set_int("Level", 2);
    s.set_int("Level", 2);  // repeated writes are still writes of the game
    s.set_float("side", 45.5f);
    s.set_string("name", "Bo");

    auto ev = trace.of_kind("store");
    ASSERT_EQ(ev.size(), 4u);
    EXPECT_EQ(ev[0]["key"], "Level");
    EXPECT_EQ(ev[0]["value"], 2);
    EXPECT_EQ(ev[1]["value"], 2);
    EXPECT_EQ(ev[2]["key"], "side");
    EXPECT_EQ(ev[2]["value"], 45.5);
    EXPECT_EQ(ev[3]["value"], "Bo");

    s.set_trace(nullptr);
    s.set_int("Level", 3);
    EXPECT_EQ(trace.of_kind("store").size(), 4u);
}

TEST(SettingsStore, IsAServiceOfTheWorldAndWritesToItsEventStream) {
    World world;
    world.trace().set_capture(true);
    auto& s = world.add_service<SettingsStore>(world);
    EXPECT_EQ(world.service<SettingsStore>(), &s);
    s.set_int("TAsk", 1);
    auto ev = world.trace().of_kind("store");
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0]["key"], "TAsk");
    EXPECT_EQ(ev[0]["value"], 1);
}

TEST(SettingsStore, TextValuesAreWrittenWithTheNarrowestType) {
    struct Case {
        const char* text;
        SettingValue expect;
    };
    // The whole text has to be a number: " 5" and "5x" stay strings, as do "nan" and "inf". An
    // integer is preferred to a float, so "3" is an int, while 3000000000, above 2147483647,
    // becomes a float.
    const Case cases[] = {
        {"3", std::int32_t{3}},
        {"-7", std::int32_t{-7}},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"2.5", 2.5f},
        {"1e3", 1000.0f},
        {"3000000000", 3e9f},  // too wide for an int, still a number
        {"abc", std::string("abc")},
        {"", std::string()},
        {" 5", std::string(" 5")},
        {"5x", std::string("5x")},
        {"nan", std::string("nan")},
        {"inf", std::string("inf")},
    };
    SettingsStore s;
    for (auto& c : cases) {
        s.set_from_text("k", c.text);
        // Comparing variants compares the type too, so int 3 would not match 3.0f.
        EXPECT_EQ(s.get("k"), std::optional<SettingValue>(c.expect)) << '"' << c.text << '"';
    }
}

TEST(DataDir, FollowsXdgDataHomeAndCreatesTheFolder) {
    TempDir dir;
    // Copied into strings now, because setenv may invalidate the pointers getenv returned; the
    // null check is needed since a string cannot be built from null.
    std::string saved_xdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    std::string saved_home = getenv("HOME") ? getenv("HOME") : "";

    setenv("XDG_DATA_HOME", (dir.path() / "xdg").c_str(), 1);
    EXPECT_EQ(default_data_dir(), dir.path() / "xdg" / "zooday");
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "xdg" / "zooday"));

    // A relative XDG_DATA_HOME is ignored, like an unset one.
    setenv("HOME", (dir.path() / "home").c_str(), 1);
    // HOME already points into the temporary folder, so the fallback creates nothing in the real
    // home.
    for (const char* xdg : {"relative/path", ""}) {
        setenv("XDG_DATA_HOME", xdg, 1);
        EXPECT_EQ(default_data_dir(), dir.path() / "home" / ".local" / "share" / "zooday") << xdg;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "home" / ".local" / "share" / "zooday"));

    // The checks above are EXPECTs, not ASSERTs, so a failed one still gets here to put the
    // environment back.
    if (saved_xdg.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
    if (saved_home.empty())
        unsetenv("HOME");
    else
        setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
}  // namespace zd
