#pragma once
// Kill rounds on a settings store: a writer process is killed at a random
// moment, the store is reopened, and every write the writer was told had been
// saved must be there. Shared by the durability test (a few dozen rounds) and
// the soak (`make soak`, hundreds).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "engine/store/settings_store.h"
#include "engine/trace/log.h"

namespace zd::test {

class KillRounds {
  public:
    KillRounds(std::filesystem::path dir, std::uint32_t seed) : dir_(std::move(dir)), rng_(seed) {}

    // One round; empty when every acknowledged write was found, else what went wrong.
    std::string round() {
        int n = rounds++;
        int fds[2];
        if (pipe(fds) != 0) return "pipe failed";
        pid_t pid = fork();
        if (pid < 0) return "fork failed";
        if (pid == 0) {
            ::close(fds[0]);
            write_forever(n, fds[1]);
        }
        ::close(fds[1]);
        // Every fourth round dies at a moment counted from the start, so kills
        // land in opening the store too; the others once writing has begun,
        // so that a busy machine still kills mostly mid-write.
        std::int32_t acked = -1, i = 0;
        if (n % 4 != 0) {
            if (read(fds[0], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) return "the writer died unasked";
            acked = i;
        }
        std::uniform_int_distribution<int> delay_us(0, n % 4 == 0 ? 40000 : 20000);
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng_)));
        kill(pid, SIGKILL);
        int status = 0;
        if (waitpid(pid, &status, 0) != pid) return "waitpid failed";
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
            return "the writer stopped by itself with status " + std::to_string(status);

        // The pipe holds every acknowledgement sent before the kill.
        while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) {
            if (i != acked + 1) return "acknowledgements out of order";
            acked = i;
        }
        ::close(fds[0]);
        if (acked >= 0) ++rounds_with_writes;
        writes += acked + 1;

        SettingsStore s;
        auto r = s.open(dir_);
        if (!r) return "reopen failed: " + r.message;
        if (!r.moved_aside.empty()) return "the store was moved aside";
        for (std::int32_t k = 0; k <= acked; ++k) expected_[key_for(n, k)] = value_for(k);
        for (auto& [key, value] : expected_)
            if (s.get(key) != std::optional<SettingValue>(value)) return "lost acknowledged write " + key;

        // The write in flight at the kill may or may not have landed, whole.
        std::string in_flight = key_for(n, acked + 1);
        if (s.has(in_flight)) {
            if (s.get(in_flight) != std::optional<SettingValue>(value_for(acked + 1)))
                return "a torn write: " + in_flight;
            expected_[in_flight] = value_for(acked + 1);
        }
        if (s.has(key_for(n, acked + 2))) return "a write from beyond the kill";
        if (acked >= 0 && (s.get_int("last") < acked || s.get_int("last") > acked + 1))
            return "\"last\" is " + std::to_string(s.get_int("last")) + " after " + std::to_string(acked);
        return {};
    }

    int rounds = 0;
    int rounds_with_writes = 0;
    long long writes = 0;  // acknowledged writes, each checked after every later round

  private:
    // What iteration i of a round writes to its own new key: ints, floats and
    // strings in turn, so every value type goes through a kill.
    static SettingValue value_for(std::int32_t i) {
        switch (i % 3) {
            case 0:
                return i;
            case 1:
                return static_cast<float>(i) + 0.25f;
            default:
                return "v" + std::to_string(i);
        }
    }
    static std::string key_for(int round, std::int32_t i) {
        return "r" + std::to_string(round) + "_" + std::to_string(i);
    }

    // The child: writes until killed, telling the parent each acknowledged write.
    [[noreturn]] void write_forever(int round, int ack_fd) {
        set_log_echo(false);
        SettingsStore s;
        if (!s.open(dir_)) _exit(2);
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
                if (!s.open(dir_)) _exit(2);
            }
        }
    }

    std::filesystem::path dir_;
    std::mt19937 rng_;
    std::map<std::string, SettingValue> expected_;  // every acknowledged key so far
};

}  // namespace zd::test
