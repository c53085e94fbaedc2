// A game killed at any moment keeps every write it was told had been saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/store/settings_store.h"
#include "engine/store/store_test_util.h"

namespace zd {
namespace {

// What iteration i of a round writes to its own new key: ints, floats and
// strings in turn, so every value type goes through a kill.
SettingValue value_for(std::int32_t i) {
    switch (i % 3) {
        case 0:
            return i;
        case 1:
            return static_cast<float>(i) + 0.25f;
        default:
            return "v" + std::to_string(i);
    }
}

std::string key_for(int round, std::int32_t i) {
    return "r" + std::to_string(round) + "_" + std::to_string(i);
}

// The child: writes until killed, telling the parent each acknowledged write.
[[noreturn]] void write_forever(const std::filesystem::path& dir, int round, int ack_fd) {
    set_log_echo(false);
    SettingsStore s;
    if (!s.open(dir)) _exit(2);
    for (std::int32_t i = 0;; ++i) {
        // A new key, then an overwrite of one shared key; both must be saved
        // before the acknowledgement.
        if (!s.set(key_for(round, i), value_for(i))) _exit(3);
        if (!s.set_int("last", i)) _exit(3);
        if (write(ack_fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        // Now and then close (which checkpoints the log into the main file)
        // and reopen, so that kills also land in checkpoints and recoveries.
        if (i % 16 == 15) {
            s.close();
            if (!s.open(dir)) _exit(2);
        }
    }
}

TEST(SettingsStoreDurability, KilledWritersLoseNoAcknowledgedWrite) {
    test::TempDir dir;
    std::mt19937 rng(20261223);
    // 0 kills the child before or while it opens the store; the long end lets
    // the log grow across checkpoints.
    std::uniform_int_distribution<int> delay_us(0, 40000);
    std::map<std::string, SettingValue> expected;  // every acknowledged key so far
    int rounds_with_writes = 0;

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            write_forever(dir.path(), round, fds[1]);
        }
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with status " << status;

        // The pipe holds every acknowledgement sent before the kill.
        std::int32_t acked = -1, i = 0;
        while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) {
            ASSERT_EQ(i, acked + 1);
            acked = i;
        }
        close(fds[0]);
        if (acked >= 0) ++rounds_with_writes;

        test::ErrorLog errors;
        SettingsStore s;
        auto r = s.open(dir.path());
        ASSERT_TRUE(r) << r.message;
        ASSERT_TRUE(r.moved_aside.empty());
        ASSERT_TRUE(errors.lines.empty()) << errors.lines[0];

        for (std::int32_t k = 0; k <= acked; ++k) expected[key_for(round, k)] = value_for(k);
        for (auto& [key, value] : expected)
            ASSERT_EQ(s.get(key), std::optional<SettingValue>(value)) << key;

        // The write in flight at the kill may or may not have landed, whole.
        std::string in_flight = key_for(round, acked + 1);
        if (s.has(in_flight)) {
            EXPECT_EQ(s.get(in_flight), std::optional<SettingValue>(value_for(acked + 1)));
            expected[in_flight] = value_for(acked + 1);
        }
        EXPECT_FALSE(s.has(key_for(round, acked + 2)));
        if (acked >= 0) {
            EXPECT_GE(s.get_int("last"), acked);
            EXPECT_LE(s.get_int("last"), acked + 1);
        }
    }
    // The kills must mostly land while writing, not before the first write.
    EXPECT_GE(rounds_with_writes, 15);
}

}  // namespace
}  // namespace zd
