#pragma once
// Where a value of a parsed document was written: its line and column in the
// text it was parsed from, found when an error needs them (a scene holds a
// hundred thousand values; positions of all of them are not worth keeping).
#include <nlohmann/json.hpp>
#include <string_view>

namespace zd {

struct TextPosition {
    int line = 0;    // 1-based; 0: not found
    int column = 0;  // 1-based, in bytes
};

// The position of the value at `at` (an address inside root, which was parsed
// from text), or {0, 0} when it is not there. Reads text along with root, so
// it takes one pass over the file at most.
TextPosition position_in_text(std::string_view text, const nlohmann::json& root,
                              const nlohmann::json* at);

}  // namespace zd
