// Storage that keeps a write only once flushed (the browser's IndexedDB):
// the store's events must still mean saved, so each waits for its flush.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/store/settings_store.h"
#include "engine/trace/trace.h"
#include "store_test_util.h"

namespace zd {
namespace {

// Holds each flush asked for until the test finishes it.
struct HeldFlushes {
    std::vector<std::function<void(bool)>> pending;
    StoreFlusher flusher() {
        return [this](std::function<void(bool)> done) { pending.push_back(std::move(done)); };
    }
    void finish(bool ok) {
        ASSERT_FALSE(pending.empty());
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(ok);
    }
};

std::vector<int> stored_levels(const Trace& trace) {
    std::vector<int> out;
    for (auto& e : trace.of_kind("store")) out.push_back(e["value"].get<int>());
    return out;
}

TEST(StoreFlush, EventsWaitForTheirFlushAndKeepTheirOrder) {
    test::TempDir dir;
    Trace trace;
    trace.set_capture(true);
    SettingsStore s(&trace);
    ASSERT_TRUE(s.open(dir.path()));
    HeldFlushes flushes;
    s.set_flusher(flushes.flusher());

    EXPECT_TRUE(s.set_int("Level", 1));
    EXPECT_EQ(s.get_int("Level"), 1);  // readable at once, told only when kept
    EXPECT_TRUE(stored_levels(trace).empty());
    EXPECT_TRUE(s.set_int("Level", 2));
    EXPECT_TRUE(s.set_int("Level", 3));
    EXPECT_EQ(flushes.pending.size(), 1u) << "one flush at a time";
    EXPECT_EQ(s.unflushed(), 3u);

    flushes.finish(true);  // it began before 2 and 3 were written
    EXPECT_EQ(stored_levels(trace), (std::vector<int>{1}));
    ASSERT_EQ(flushes.pending.size(), 1u) << "the later writes get a flush of their own";
    flushes.finish(true);
    EXPECT_EQ(stored_levels(trace), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(flushes.pending.empty());
    EXPECT_EQ(s.unflushed(), 0u);
}

TEST(StoreFlush, AFailedFlushTellsNothingUntilALaterOneKeepsTheWrites) {
    test::TempDir dir;
    Trace trace;
    trace.set_capture(true);
    test::ErrorLog errors;
    SettingsStore s(&trace);
    ASSERT_TRUE(s.open(dir.path()));
    HeldFlushes flushes;
    s.set_flusher(flushes.flusher());

    s.set_int("Level", 1);
    flushes.finish(false);
    EXPECT_TRUE(stored_levels(trace).empty());
    EXPECT_TRUE(flushes.pending.empty()) << "no retry in a loop";
    s.set_int("Level", 2);
    flushes.finish(false);
    EXPECT_EQ(errors.lines.size(), 1u) << "a run of failures is said once";
    s.set_int("Level", 3);
    flushes.finish(true);
    EXPECT_EQ(stored_levels(trace), (std::vector<int>{1, 2, 3}));
}

TEST(StoreFlush, AFlushEndingAfterTheStoreIsGoneIsHarmless) {
    test::TempDir dir;
    HeldFlushes flushes;
    Trace trace;
    trace.set_capture(true);
    {
        SettingsStore s(&trace);
        ASSERT_TRUE(s.open(dir.path()));
        s.set_flusher(flushes.flusher());
        s.set_int("Level", 4);
    }
    flushes.finish(true);
    EXPECT_TRUE(stored_levels(trace).empty());

    // A store held in memory has nothing to flush: its events are at once.
    SettingsStore memory(&trace);
    memory.set_flusher(flushes.flusher());
    memory.set_int("Level", 5);
    EXPECT_EQ(stored_levels(trace), (std::vector<int>{5}));
    EXPECT_TRUE(flushes.pending.empty());
}

}  // namespace
}  // namespace zd
