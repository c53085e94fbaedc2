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
    int lowest, highest;
};

constexpr Token kTokens[] = {{"yyyy", &LocalTime::year, 0, 9999}, {"MM", &LocalTime::month, 1, 12},
                             {"dd", &LocalTime::day, 1, 31},      {"HH", &LocalTime::hour, 0, 23},
                             {"mm", &LocalTime::minute, 0, 59},   {"ss", &LocalTime::second, 0, 59}};

const Token* token_at(std::string_view pattern, std::size_t i) {
    for (const Token& tok : kTokens)
        if (pattern.substr(i, tok.text.size()) == tok.text) return &tok;
    return nullptr;
}

}  // namespace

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
        for (std::size_t k = 0; k < token->text.size(); ++k, ++at) {
            if (at >= text.size() || text[at] < '0' || text[at] > '9') return std::nullopt;
            value = value * 10 + (text[at] - '0');
        }
        if (value < token->lowest || value > token->highest) return std::nullopt;
        t.*token->value = value;
        i += token->text.size();
    }
    if (at != text.size()) return std::nullopt;
    return t;
}

}  // namespace zd
