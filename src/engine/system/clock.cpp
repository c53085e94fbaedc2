/*
 * Converts between system time, broken-down local time and patterned text, and does calendar
 * arithmetic on it. Formatting and parsing both walk the pattern through token_at, so they share
 * one token table. Shifting a time goes through a day count and back, with no time zone involved,
 * so a day is always 86400 seconds, even across a daylight saving change.
 */
#include "engine/system/clock.h"

#include <fmt/format.h>

namespace zd {

LocalTime to_local_time(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

LocalTime local_time_now() {
    return to_local_time(std::time(nullptr));
}

namespace {

struct Token {
    std::string_view text;
    int LocalTime::*value;
    // Inclusive bounds, checked when parsing but not when formatting.
    int lowest, highest;
};

constexpr Token kTokens[] = {{"yyyy", &LocalTime::year, 0, 9999}, {"MM", &LocalTime::month, 1, 12},
                             {"dd", &LocalTime::day, 1, 31},      {"HH", &LocalTime::hour, 0, 23},
                             {"mm", &LocalTime::minute, 0, 59},   {"ss", &LocalTime::second, 0, 59}};

const Token* token_at(std::string_view pattern, std::size_t i) {
    // Matching is case-sensitive, which keeps MM (month) apart from mm (minute). Near the
    // pattern's end substr returns a shorter piece, which matches nothing.
    for (const Token& tok : kTokens)
        if (pattern.substr(i, tok.text.size()) == tok.text) return &tok;
    return nullptr;
}

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long days_from_civil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls last: January and February belong to the
    // year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Day of the March-based year: 1 March gives 0, 1 January 306, 29 February 365.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

bool is_calendar_day(const LocalTime& t) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDays.
    if (t.month < 1 || t.month > 12 || t.day < 1) return false;
    return t.day <= (t.month == 2 && leap(t.year) ? 29 : kDays[t.month - 1]);
}

LocalTime add_seconds(const LocalTime& t, long long seconds) {
    long long total = days_from_civil(t.year, t.month, t.day) * 86400 + t.hour * 3600LL + t.minute * 60LL +
                      t.second + seconds;
    // Rounds down, not towards zero, so rest is never negative: a total of -1 gives day -1 and
    // rest 86399, which is 1969-12-31 23:59:59.
    long long days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
    long long rest = total - days * 86400;
    LocalTime out;
    civil_from_days(days, out.year, out.month, out.day);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest / 60 % 60);
    out.second = static_cast<int>(rest % 60);
    return out;
}

std::string format_time(const LocalTime& t, std::string_view pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        if (const Token* tok = token_at(pattern, i)) {
            out += fmt::format("{:0{}}", t.*tok->value, tok->text.size());
            i += tok->text.size();
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::optional<LocalTime> parse_time(std::string_view text, std::string_view pattern) {
    LocalTime t;
    std::size_t at = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const Token* token = token_at(pattern, i);
        if (!token) {
            if (at >= text.size() || text[at] != pattern[i]) return std::nullopt;
            ++at, ++i;
            continue;
        }
        int value = 0;
        // Takes exactly one digit per token letter, so "7" fails for dd where "07" passes.
        for (std::size_t k = 0; k < token->text.size(); ++k, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
            value = value * 10 + (text[at] - '0');
        }
        // The day is checked only against 1 to 31; is_calendar_day is what rejects 30 February.
        if (value < token->lowest || value > token->highest) return std::nullopt;
        t.*token->value = value;
        i += token->text.size();
    }
    // Leftover text after the pattern fails the parse.
    if (at != text.size()) return std::nullopt;
    return t;
}

}  // namespace zd
