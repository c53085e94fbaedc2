/*
 * Reads the ad network's settings from a JSON file into an AdConfig, refusing unknown keys, wrong
 * types and out-of-range values. The loader parses the file and passes the result to
 * parse_ad_config, which starts from a default AdConfig and overwrites just the fields the JSON
 * names. The helpers return false and fill a shared error string, and the chained conditions stop
 * at the first fault, so a message describes one problem.
 */
#include "engine/adnet/ad_config.h"

#include <cmath>
#include <limits>

#include "engine/io/read_file.h"

namespace zd::adnet {

// These strings double as the keys under "formats": parse_ad_config looks each format up by this
// name, so a new spelling must also go into its key list.
const char* format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
        case AdFormat::AppOpen:
            return "app_open";
    }
    return "?";
}

namespace {

// Takes j[key] into out when present; false (with error) on a wrong type.
template <class T>
bool take(const nlohmann::json& j, const char* key, T& out, const std::string& where,
          std::string& error) {
    // An absent key is a success that leaves out as it was, so defaults survive and a second call
    // can layer over a first. It also guards the next line: operator[] on a const json needs the
    // key to exist.
    if (!j.contains(key)) return true;
    const nlohmann::json& v = j[key];
    bool ok;
    // An integer field refuses 3.0, which JSON stores as a float, while a floating-point field
    // takes both 3 and 3.0.
    if constexpr (std::is_same_v<T, bool>)
        ok = v.is_boolean();
    else if constexpr (std::is_same_v<T, std::string>)
        ok = v.is_string();
    else if constexpr (std::is_floating_point_v<T>)
        ok = v.is_number();
    else
        ok = v.is_number_integer();
    if (!ok) {
        error = where + key + " has the wrong type";
        return false;
    }
    // A number the field cannot hold would otherwise wrap or truncate without
    // a word (2^40 as an int, -1 as the seed).
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // The parser stores non-negative integers as unsigned and negative ones as signed, hence
        // two comparisons. For a 32-bit int, 3000000000 takes the first and fails against
        // 2147483647, while -5 takes the second and passes. An unsigned T fails the second at
        // once.
        bool fits =
            v.is_number_unsigned()
                ? v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<T>::max())
                : std::is_signed_v<T> &&
                      v.get<std::int64_t>() >= std::int64_t(std::numeric_limits<T>::min()) &&
                      v.get<std::int64_t>() <= std::int64_t(std::numeric_limits<T>::max());
        if (!fits) {
            error = where + key + " is out of range (" + v.dump() + ")";
            return false;
        }
    }
    out = v.get<T>();
    return true;
}

// NaN fails the comparison and infinity fails isfinite, so both are refused too; zero passes.
bool not_negative(double v, const std::string& what, std::string& error) {
    if (v >= 0 && std::isfinite(v)) return true;
    error = what + " must not be negative";
    return false;
}

bool known_keys(const nlohmann::json& j, std::initializer_list<const char*> keys,
                const std::string& where, std::string& error) {
    // Without this test an array or a number would pass as a section left at its defaults, because
    // contains() is false on it and take would find nothing to read.
    if (!j.is_object()) {
        error = (where.empty() ? std::string("the configuration") : where) + " must be an object";
        return false;
    }
    for (auto& [key, value] : j.items()) {
        if (key.rfind('_', 0) == 0) continue;  // comments
        bool found = false;
        for (const char* k : keys) found = found || key == k;
        if (!found) {
            error = "unknown key " + where + key;
            return false;
        }
    }
    return true;
}

bool chance(double p, const std::string& what, std::string& error) {
    if (p >= 0 && p <= 1) return true;
    error = what + " must lie between 0 and 1";
    return false;
}

}  // namespace

std::optional<AdConfig> parse_ad_config(const nlohmann::json& j, std::string& e) {
    AdConfig c;
    if (!known_keys(j,
                    {"seed", "worker_thread", "formats", "paid", "reward", "headless_close_after",
                     "consent"},
                    "", e))
        return std::nullopt;
    if (!take(j, "seed", c.seed, "", e) || !take(j, "worker_thread", c.worker_thread, "", e) ||
        !take(j, "headless_close_after", c.headless_close_after, "", e) ||
        !not_negative(c.headless_close_after, "headless_close_after", e))
        return std::nullopt;
    if (j.contains("formats")) {
        const nlohmann::json& fs = j["formats"];
        if (!known_keys(
                fs,
                {"all", "banner", "interstitial", "rewarded", "rewarded_interstitial", "app_open"},
                "formats.", e))
            return std::nullopt;
        // "all" first, so that a format of its own overrides it.
        auto apply = [&](const nlohmann::json& f, FormatBehaviour& b, const std::string& where) {
            // Only the fields present in f are written to b, so two calls merge: with "all" giving
            // fill 0.5 and latency 2, and "banner" giving fill 1, the banner ends with fill 1 and
            // latency 2.
            return known_keys(f,
                              {"fill", "latency", "error_code", "error_text", "show_failure",
                               "show_error_text"},
                              where, e) &&
                   take(f, "fill", b.fill, where, e) && take(f, "latency", b.latency, where, e) &&
                   take(f, "error_code", b.error_code, where, e) &&
                   take(f, "error_text", b.error_text, where, e) &&
                   take(f, "show_failure", b.show_failure, where, e) &&
                   take(f, "show_error_text", b.show_error_text, where, e) &&
                   chance(b.fill, where + "fill", e) &&
                   chance(b.show_failure, where + "show_failure", e);
        };
        // The cast needs the enumerators to run from 0 to kFormatCount - 1.
        for (int i = 0; i < kFormatCount; ++i) {
            std::string name = format_name(static_cast<AdFormat>(i));
            if (fs.contains("all") && !apply(fs["all"], c.formats[i], "formats.all."))
                return std::nullopt;
            if (fs.contains(name) && !apply(fs[name], c.formats[i], "formats." + name + "."))
                return std::nullopt;
            // Tested after merging, so a negative latency from "all" is reported under the
            // format's own name, and passes unnoticed where the format overrides it.
            if (c.formats[i].latency < 0) {
                e = "formats." + name + ".latency must not be negative";
                return std::nullopt;
            }
        }
    }
    if (j.contains("paid")) {
        const nlohmann::json& p = j["paid"];
        if (!known_keys(p, {"micros", "currency"}, "paid.", e) ||
            !take(p, "micros", c.paid_micros, "paid.", e) ||
            !take(p, "currency", c.currency, "paid.", e) ||
            !not_negative(double(c.paid_micros), "paid.micros", e))
            return std::nullopt;
    }
    if (j.contains("reward")) {
        const nlohmann::json& r = j["reward"];
        if (!known_keys(r, {"type", "amount"}, "reward.", e) ||
            !take(r, "type", c.reward_type, "reward.", e) ||
            !take(r, "amount", c.reward_amount, "reward.", e) ||
            !not_negative(c.reward_amount, "reward.amount", e))
            return std::nullopt;
    }
    if (j.contains("consent")) {
        const nlohmann::json& k = j["consent"];
        const std::string w = "consent.";
        if (!known_keys(
                k, {"required", "form_available", "latency", "error", "form_error", "answer_after"},
                w, e) ||
            !take(k, "required", c.consent_required, w, e) ||
            !take(k, "form_available", c.consent_form_available, w, e) ||
            !take(k, "latency", c.consent_latency, w, e) ||
            !take(k, "error", c.consent_error, w, e) ||
            !take(k, "form_error", c.consent_form_error, w, e) ||
            !take(k, "answer_after", c.consent_answer_after, w, e) ||
            !not_negative(c.consent_latency, w + "latency", e) ||
            !not_negative(c.consent_answer_after, w + "answer_after", e))
            return std::nullopt;
    }
    return c;
}

// A failure returns a default AdConfig with error set, and success leaves error untouched, so the
// caller must pass an empty string and test it afterwards.
AdConfig load_ad_config(const std::string& path, std::string& error) {
    ReadResult file = read_regular_file(path, kMaxAdConfigBytes);
    if (!file) {
        error = "cannot read the ad network configuration " + path + ": it " + file.error;
        return {};
    }
    // The final false turns off exceptions: malformed text yields a discarded value, which the
    // next test catches.
    nlohmann::json j = nlohmann::json::parse(*file.bytes, nullptr, false);
    if (j.is_discarded()) {
        error = "the ad network configuration " + path + " is not JSON";
        return {};
    }
    std::string why;
    auto c = parse_ad_config(j, why);
    if (!c) {
        // The reason can quote a key straight from the file, so it goes through printable before
        // joining the message.
        error = "the ad network configuration " + path + ": " + printable(why);
        return {};
    }
    return *c;
}

}  // namespace zd::adnet
