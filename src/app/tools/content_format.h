#pragma once
// The content files' house style, applied by `zooday format`: a list of plain
// numbers (a position, a colour, a size) stands on one line, `[0.5, 0.5]`,
// wherever a tool wrote it a number a line. Everything else is left byte for
// byte as it was, numbers keep their spelling, so a formatted file loads to
// exactly the same values.
#include <string>
#include <string_view>

namespace zd::app {

// text with every multi-line list of numbers put on one line; text itself
// when it holds none (or is not well-formed enough to tell strings apart).
std::string format_content_text(std::string_view text);

}  // namespace zd::app

#include <iosfwd>
#include <vector>

namespace zd::app {

// Formats every .json file under each path (a file or a folder) in place, or
// with check only lists those that would change. 0 when all was well (check:
// nothing to change), 1 otherwise; messages go to out.
int format_content_files(const std::vector<std::string>& paths, bool check, std::ostream& out);

}  // namespace zd::app
