// Feeds arbitrary bytes to the ad network's configuration reader, as a file
// on disk (the way the game reads adnet.json). Any crash or sanitizer report
// is a bug, and so is a configuration taken with a value out of its range:
// a bad file must only ever cost an error and the defaults.
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/adnet/ad_config.h"
#include "engine/trace/log.h"

namespace {

const std::string& scratch_file() {
    static const std::string path = [] {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "zd-fuzz-adnet-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl + "/adnet.json";
    }();
    return path;
}

bool in_range(const zd::adnet::AdConfig& c) {
    auto non_negative = [](double v) { return std::isfinite(v) && v >= 0; };
    for (const auto& f : c.formats)
        if (!(f.fill >= 0 && f.fill <= 1) || !(f.show_failure >= 0 && f.show_failure <= 1) ||
            !(f.latency >= 0))
            return false;
    return c.paid_micros >= 0 && non_negative(c.reward_amount) &&
           non_negative(c.headless_close_after) && non_negative(c.consent_latency) &&
           non_negative(c.consent_answer_after);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (zd::set_log_echo(false), true);
    (void)quiet;
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string error;
    zd::adnet::AdConfig c = zd::adnet::load_ad_config(scratch_file(), error);
    if (!in_range(c)) std::abort();
    // Refused files give the defaults exactly.
    if (!error.empty() && (c.paid_micros != zd::adnet::AdConfig{}.paid_micros || c.seed != 0))
        std::abort();
    return 0;
}
