#pragma once
// How the simulated ad network behaves: fill and latency per format, the
// errors it answers with, shows that fail, paid values, the consent flow and
// whether callbacks come from a worker thread. Read from a small JSON file
// (adnet.json in the data folder, or --ads FILE); every key is optional and
// the defaults fill every request quickly.
//
//   { "seed": 7, "worker_thread": true,
//     "formats": { "interstitial": { "fill": 0.5, "latency": 0.3,
//                                    "error_code": 3, "error_text": "No fill.",
//                                    "show_failure": 0.2 } },
//     "paid": { "micros": 1200, "currency": "EUR" },
//     "consent": { "required": true } }
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zd::adnet {

enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial, AppOpen };
constexpr int kFormatCount = 5;
// "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open".
const char* format_name(AdFormat f);

struct FormatBehaviour {
    double fill = 1.0;      // chance that a load brings an ad
    double latency = 0.05;  // real seconds from a load to its callback
    int error_code = 3;     // the error a load without fill answers with
    std::string error_text = "No fill.";
    double show_failure = 0.0;  // chance that a show fails (failed-to-show event)
    std::string show_error_text = "The ad could not be shown.";
};

struct AdConfig {
    std::uint64_t seed = 0;      // 0: the run's --seed
    bool worker_thread = false;  // deliver every callback on a thread of the network's own
    std::array<FormatBehaviour, kFormatCount> formats{};
    std::int64_t paid_micros = 1500;
    std::string currency = "USD";
    std::string reward_type = "coins";
    double reward_amount = 10;
    // A shown full-screen ad closes by itself after this many real seconds when
    // no window shows it (0: only the close button or a script closes it).
    double headless_close_after = 1.0;
    double consent_latency = 0.05;
    bool consent_required = false;  // the status reads required until the form is answered
    bool consent_form_available = true;
    std::string consent_error;       // non-empty: updating the consent information fails
    std::string consent_form_error;  // non-empty: loading the form fails
    // Headless, a shown consent form is answered by itself after this long (0: never).
    double consent_answer_after = 1.0;

    FormatBehaviour& of(AdFormat f) { return formats[static_cast<int>(f)]; }
    const FormatBehaviour& of(AdFormat f) const { return formats[static_cast<int>(f)]; }
};

// Parses a configuration. Unknown keys and values of the wrong type are errors
// (named in error); missing keys keep their defaults.
std::optional<AdConfig> parse_ad_config(const nlohmann::json& j, std::string& error);
// A configuration is a few hundred bytes; anything near this is not one.
constexpr std::uint64_t kMaxAdConfigBytes = 1u << 20;
// Reads a file. A missing or broken file, or anything but a regular file of at
// most kMaxAdConfigBytes, yields the defaults and an error text.
AdConfig load_ad_config(const std::string& path, std::string& error);

}  // namespace zd::adnet
