/*
 * Joins number lists that are spread over several lines of JSON text, and applies that to files on
 * disk. format_content_text walks the text once, tracking whether it is inside a string, and at
 * each '[' outside one asks numbers_list whether a plain list starts there. format_content_files
 * gathers paths through json_files, runs each file's text through that function and writes back
 * only what changed. No JSON parser is involved, so malformed text is not reported as an error.
 */
#include "app/tools/content_format.h"

#include <cctype>
#include <vector>

namespace zd::app {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Tests characters, not the grammar of a number: "1-2" passes too and is copied as spelled. The
// cast is needed because isdigit is undefined for negative char values, which bytes above 127 can
// be.
bool is_number_char(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// From just after '[' at open: the numbers up to the matching ']' when the list
// holds only numbers, and where the ']' is; false for anything else.
bool numbers_list(std::string_view t, std::size_t open, std::vector<std::string_view>& numbers, std::size_t& close) {
    // The caller reuses one vector for every '[', so entries from an earlier attempt must go. The
    // views point into t and hold no text of their own.
    numbers.clear();
    std::size_t i = open + 1;
    for (;;) {
        while (i < t.size() && is_space(t[i])) ++i;
        if (i >= t.size()) return false;
        if (t[i] == ']' && numbers.empty()) return false;  // an empty list stays as it is
        const std::size_t start = i;
        while (i < t.size() && is_number_char(t[i])) ++i;
        // Nothing numeric here means a word, a string, a nested '[' or the ']' after a trailing
        // comma, as in "[1, ]"; such a list is refused whole.
        if (i == start) return false;
        numbers.push_back(t.substr(start, i - start));
        while (i < t.size() && is_space(t[i])) ++i;
        if (i >= t.size()) return false;
        if (t[i] == ']') {
            close = i;
            return true;
        }
        if (t[i] != ',') return false;
        ++i;
    }
}

}  // namespace

std::string format_content_text(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    std::vector<std::string_view> numbers;
    bool in_string = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < t.size()) {
                out += t[++i];
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        if (c == '"') in_string = true;
        std::size_t close = 0;
        // Only a list with a newline inside is rewritten: "[1,2]" keeps its spacing, while 0.5 and
        // 0.5 on two lines become "[0.5, 0.5]". In a list of lists the outer '[' fails and is
        // copied, then each inner one is tried by itself.
        if (c == '[' && numbers_list(t, i, numbers, close) &&
            t.substr(i, close - i).find('\n') != std::string_view::npos) {
            out += '[';
            for (std::size_t k = 0; k < numbers.size(); ++k) {
                if (k) out += ", ";
                out += numbers[k];
            }
            out += ']';
            // Leaves i on the ']' already written; the loop's own ++i steps past it.
            i = close;
            continue;
        }
        out += c;
    }
    // An unterminated string: nothing here can be trusted to be a list.
    return in_string ? std::string(t) : out;
}

}  // namespace zd::app

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace zd::app {

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> json_files(const fs::path& p, std::error_code& ec) {
    std::vector<fs::path> files;
    // A path that names a file is taken whatever its extension; the .json test applies only to
    // what a folder holds.
    if (fs::is_regular_file(p, ec)) {
        files.push_back(p);
        return files;
    }
    for (fs::recursive_directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no specified order, so sorting keeps the messages in the same order
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

// A failure sets the exit code but does not stop the run: the remaining files and paths are still
// handled.
int format_content_files(const std::vector<std::string>& paths, bool check, std::ostream& out) {
    int code = 0, changed = 0, seen = 0;
    for (const std::string& p : paths) {
        std::error_code ec;
        const std::vector<fs::path> files = json_files(p, ec);
        if (ec) {
            out << "zooday format: " << p << ": " << ec.message() << "\n";
            code = 1;
            continue;
        }
        for (const fs::path& f : files) {
            ++seen;
            std::ifstream in(f, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            // A file that did not open has failbit without eof and lands here. An empty file does
            // not, because inserting its buffer marks s as failed, not in.
            if (!in && !in.eof()) {
                out << "zooday format: cannot read " << f.string() << "\n";
                code = 1;
                continue;
            }
            const std::string text = s.str(), formatted = format_content_text(text);
            if (formatted == text) continue;
            ++changed;
            if (check) {
                out << f.string() << ": not formatted (zooday format)\n";
                code = 1;
                continue;
            }
            // Written beside and renamed over, so an interrupted run leaves the old file whole.
            const fs::path tmp = f.string() + ".formatting";
            {
                std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
                o << formatted;
                // Flushing pushes the buffered bytes out now, so a full disk shows up before the
                // rename replaces the old file.
                if (!o.flush()) {
                    out << "zooday format: cannot write " << tmp.string() << "\n";
                    fs::remove(tmp, ec);
                    code = 1;
                    continue;
                }
            }
            fs::rename(tmp, f, ec);
            if (ec) {
                out << "zooday format: cannot replace " << f.string() << ": " << ec.message() << "\n";
                code = 1;
            }
        }
    }
    out << "zooday format: " << seen << " file(s), " << changed << (check ? " to format\n" : " formatted\n");
    return code;
}

}  // namespace zd::app
