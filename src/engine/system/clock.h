#pragma once
// The local date and time, and formatting it for file names.
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zd {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;   // 0..23
    int minute = 0;
    int second = 0;
};

LocalTime local_time_now();
LocalTime to_local_time(std::time_t t);

// The calendar moved on by whole seconds (no time zone, no leap seconds).
LocalTime add_seconds(const LocalTime& t, long long seconds);
// The day is one its month has (30 February is not).
bool is_calendar_day(const LocalTime& t);

// Tokens: yyyy (four-digit year), MM, dd, HH (24-hour), mm, ss (two digits
// each); every other character is copied.
std::string format_time(const LocalTime& t, std::string_view pattern);
// The other way: text written by format_time with the same pattern, digits
// exactly where the tokens stand and the same characters elsewhere. Nothing
// when it is not; a month past 12, a day past 31, an hour past 23 or a
// minute or second past 59 is not a time either.
std::optional<LocalTime> parse_time(std::string_view text, std::string_view pattern);

// How dated picture names spell the time: day-month-year-hour-minute-second.
inline constexpr std::string_view kFileTimeFormat = "dd-MM-yyyy-HH-mm-ss";

}  // namespace zd
