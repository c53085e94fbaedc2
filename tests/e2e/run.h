#pragma once
// Runs the zooday binary headless in a fresh data folder and reads back its
// event stream.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace e2e {

struct Run {
    int exit_code = -1;
    std::string err;                       // standard error
    std::vector<nlohmann::json> events;    // the event stream, in order

    // Events of one kind, optionally with a field equal to a value.
    std::vector<nlohmann::json> of(const std::string& ev) const;
    std::vector<nlohmann::json> where(const std::string& ev, const std::string& key,
                                      const nlohmann::json& value) const;
    // First event of a kind with key == value; null when absent.
    nlohmann::json first(const std::string& ev, const std::string& key, const nlohmann::json& value) const;
    // Last "store" value written to key, or null.
    nlohmann::json stored(const std::string& key) const;
};

// A fresh data folder under the system's temporary folder.
std::string fresh_data_dir();

// Runs zooday with the script text and extra arguments. data_dir empty = fresh.
Run run_script(const std::string& script, const std::vector<std::string>& args = {},
               std::string data_dir = {});

// `zooday validate` of a content folder: its exit code and everything it
// printed (the problems, one a line, then the count).
struct Validated {
    int exit_code = -1;
    std::string text;
};
Validated validate(const std::string& content_dir);
// Whether text has a line "FILE:LINE:COLUMN: REST..." (LINE and COLUMN numbers):
// a fault named with the place in its file where it was written.
bool reported_at(const std::string& text, const std::string& file, const std::string& rest);
// Runs a shell command: its exit code and what it printed to standard output.
Validated run_command(const std::string& command);

// The text of tests/e2e/scripts/NAME.
std::string script_file(const std::string& name);

}  // namespace e2e
