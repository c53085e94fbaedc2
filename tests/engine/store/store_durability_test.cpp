// A game killed at any moment keeps every write it was told had been saved.
#include <gtest/gtest.h>

#include "engine/store/store_kill_rounds.h"
#include "engine/store/store_test_util.h"

namespace zd {
namespace {

TEST(SettingsStoreDurability, KilledWritersLoseNoAcknowledgedWrite) {
    ZD_NEEDS_PROCESSES();
    test::TempDir dir;
    test::ErrorLog errors;
    test::KillRounds soak(dir.path(), 20261223);
    for (int round = 0; round < 30; ++round) {
        ASSERT_EQ(soak.round(), "") << "round " << round;
        ASSERT_TRUE(errors.lines.empty()) << errors.lines[0];
    }
    // Most kills must land while writing, not before the first write.
    EXPECT_GE(soak.rounds_with_writes, 20);
}

}  // namespace
}  // namespace zd
