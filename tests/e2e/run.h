#pragma once
// Runs the zooday binary headless in a fresh data folder and reads back its
// event stream.
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace e2e {

struct Run {
    int exit_code = -1;
    std::string err;                       // standard error
    std::vector<nlohmann::json> events;    // the event stream, in order
    int content_stations = 0;              // the content's own stations played (on_the_way)

    // Events of one kind, optionally with a field equal to a value.
    std::vector<nlohmann::json> of(const std::string& ev) const;
    std::vector<nlohmann::json> where(const std::string& ev, const std::string& key,
                                      const nlohmann::json& value) const;
    // First event of a kind with key == value; null when absent.
    nlohmann::json first(const std::string& ev, const std::string& key, const nlohmann::json& value) const;
    // Last "store" value written to key, or null.
    nlohmann::json stored(const std::string& key) const;
};

// The content folder the game runs on: ZOODAY_CONTENT's, as the game reads
// it, else the source tree's.
std::string content_dir();

// The object at a path of names through a scene file's "objects" and
// "children" (as written: prefab instances are not opened).
template <class Json>
Json& object_at(Json& scene, const std::string& path) {
    Json* list = &scene["objects"];
    Json* found = nullptr;
    std::istringstream parts(path.substr(1));
    for (std::string name; std::getline(parts, name, '/');) {
        found = nullptr;
        for (auto& o : *list)
            if (o.value("name", "") == name) found = &o;
        if (!found) throw std::runtime_error("no object " + name + " on the way to " + path);
        if (!parts.eof()) list = &found->at("children");
    }
    return *found;
}

// Chapter one's route from the pieces tests/e2e/scripts/ch1_NAME.zds, in the
// order given. The stations the content puts between telling Mom and the
// clothes (none as shipped; a content station added there) are played on
// the way: walked into, their prompt pressed, their lines waited out and
// their card closed; the piece "to_clothes" plays only those.
std::string chapter_one(std::initializer_list<const char*> pieces);
// How many such stations there are.
int chapter_one_added_stations();

// The script with the content's own stations (Task_Station) played on the
// way: a run of them that a story station hands over to, ending at another
// story station, is played (as chapter_one plays them) just before the script
// first enters the station it ends at, unless the script enters it already.
// So a station added as content alone breaks no scripted route. played, when
// given, gets how many of them the script then enters. content: the content
// folder (empty: content_dir()). run_script applies it, on its --content-dir.
std::string on_the_way(const std::string& script, int* played = nullptr,
                       const std::string& content = {});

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
