// The settings store's kill soak: hundreds of rounds of a writer killed at a
// random moment, each followed by a reopen that must find every acknowledged
// write. Prints rounds and writes; exits 1 at the first loss.
//   store_soak [ROUNDS] [SEED]      default 500 rounds
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/store/store_kill_rounds.h"

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20261224u;
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: store_soak [ROUNDS] [SEED]\n");
        return 2;
    }
    std::string tmpl = (std::filesystem::temp_directory_path() / "zd-soak-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::perror("store_soak: mkdtemp");
        return 1;
    }
    zd::set_log_echo(false);
    zd::test::KillRounds soak(tmpl, seed);
    int status = 0;
    for (int r = 0; r < rounds; ++r) {
        std::string failure = soak.round();
        if (!failure.empty()) {
            std::fprintf(stderr, "store_soak: round %d: %s (store kept in %s)\n", r, failure.c_str(), tmpl.c_str());
            status = 1;
            break;
        }
        if ((r + 1) % 100 == 0)
            std::printf("store_soak: %d rounds, %lld acknowledged writes, all found\n", r + 1, soak.writes);
    }
    std::printf("store_soak: rounds %d (%d killed mid-write), acknowledged writes %lld, lost %s\n", soak.rounds,
                soak.rounds_with_writes, soak.writes, status == 0 ? "0" : "some");
    if (status == 0) std::filesystem::remove_all(tmpl);
    return status;
}
