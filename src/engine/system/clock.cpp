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

std::string format_time(const LocalTime& t, std::string_view pattern) {
    struct Token {
        std::string_view text;
        int value;
        int width;
    };
    const Token tokens[] = {{"yyyy", t.year, 4}, {"MM", t.month, 2},  {"dd", t.day, 2},
                            {"HH", t.hour, 2},   {"mm", t.minute, 2}, {"ss", t.second, 2}};
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        bool matched = false;
        for (const Token& tok : tokens)
            if (pattern.substr(i, tok.text.size()) == tok.text) {
                out += fmt::format("{:0{}}", tok.value, tok.width);
                i += tok.text.size();
                matched = true;
                break;
            }
        if (!matched) out += pattern[i++];
    }
    return out;
}

}  // namespace zd
