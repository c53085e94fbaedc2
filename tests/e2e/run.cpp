/*
 * Runs the zooday binary as a child process and reads what it wrote to its data folder into a Run
 * that tests can query. run_script first sends the script through on_the_way, which splices in
 * lines for the content's stations. Those come from chains, which scans the scene and prefab JSON
 * and links stations by their hand-overs; chapter_one draws on the same chains. The chains stay
 * cached per content folder for the life of the process, so edits to a folder after its first read
 * are not seen.
 */
#include "e2e/run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

std::vector<nlohmann::json> Run::of(const std::string& ev) const {
    std::vector<nlohmann::json> out;
    for (auto& e : events)
        if (e.value("ev", "") == ev) out.push_back(e);
    return out;
}

std::vector<nlohmann::json> Run::where(const std::string& ev, const std::string& key,
                                       const nlohmann::json& value) const {
    std::vector<nlohmann::json> out;
    // The events are const here, and operator[] on a const object needs the key to exist, so
    // contains has to come first.
    for (auto& e : events)
        if (e.value("ev", "") == ev && e.contains(key) && e[key] == value) out.push_back(e);
    return out;
}

nlohmann::json Run::first(const std::string& ev, const std::string& key, const nlohmann::json& value) const {
    auto w = where(ev, key, value);
    return w.empty() ? nlohmann::json() : w.front();
}

nlohmann::json Run::stored(const std::string& key) const {
    nlohmann::json last;
    for (auto& e : where("store", "key", key)) last = e["value"];
    return last;
}

std::string fresh_data_dir() {
    std::string tmpl = (fs::temp_directory_path() / "zooday-e2e-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, hence the mutable string; on failure the result
    // is an empty path.
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

Validated validate(const std::string& content_dir) {
    // run_command captures standard output alone, so standard error is merged in to land in text
    // too.
    return run_command(std::string("'") + ZOODAY_BIN + "' validate --content-dir '" + content_dir +
                       "' 2>&1");
}

std::string content_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("ZOODAY_CONTENT"); env && *env) return env;
    return CONTENT_DIR;
}

// For file "a.json" and rest "bad", the line "a.json:12:5: bad key" starts with p at 7, just past
// the first colon; the two number calls move it to 10 and 12, and " bad" is compared there.
bool reported_at(const std::string& text, const std::string& file, const std::string& rest) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(file + ":", 0) != 0) continue;
        std::size_t p = file.size() + 1;
        // Needs at least one digit and then a colon, and leaves p just past that colon, so a
        // second call reads the next number.
        auto number = [&] {
            const std::size_t from = p;
            while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
            return p > from && p < line.size() && line[p++] == ':';
        };
        // Compares only as many characters as rest has, plus the space, so a line may go on after
        // it.
        if (number() && number() && line.compare(p, rest.size() + 1, " " + rest) == 0)
            return true;
    }
    return false;
}

Validated run_command(const std::string& cmd) {
    Validated v;
    // If the shell cannot be started, exit_code keeps its -1.
    std::FILE* f = popen(cmd.c_str(), "r");
    if (!f) return v;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) v.text += buf;
    int status = pclose(f);
    v.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return v;
}

std::string script_file(const std::string& name) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(std::string(E2E_SCRIPTS) + "/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

using nlohmann::json;

// The content's own stations (Task_Station) in the gameplay scene, chapter
// prefabs opened, each with the script lines that play it: walked into, its
// prompt pressed unless it is walked into, its lines waited out, its card closed.
struct ContentStation {
    // Object names from the scene root down, each after a slash.
    std::string path;
    std::string next;  // what it hands over to first
    std::string lines;
};

struct Scan {
    std::string prefabs;
    // A map keeps its elements in place, so the reference prefab returns stays good while objects
    // recurses and opens more.
    std::map<std::string, json> opened;
    std::vector<ContentStation> found;

    const json& prefab(const std::string& name) {
        auto it = opened.find(name);
        // Parsing without exceptions turns a missing or malformed file into a value that is not an
        // object; objects then skips it, and it is cached like the rest.
        if (it == opened.end()) {
            std::ifstream file(prefabs + "/" + name + ".json");
            it = opened.emplace(name, json::parse(file, nullptr, false)).first;
        }
        return it->second;
    }

    void objects(const json& list, const std::string& parent, int depth) {
        // The depth limit ends the recursion for a prefab that contains itself.
        if (!list.is_array() || depth > 32) return;
        for (const json& o : list) {
            const std::string path = parent + "/" + o.value("name", "");
            if (o.contains("components"))
                for (const json& c : o.at("components"))
                    if (c.value("class", "") == "Task_Station")
                        station(path, c.value("fields", json::object()));
            // The instance stands in for the prefab's root, so the prefab's children get paths
            // under the instance's name.
            if (o.contains("prefab")) {
                const json& p = prefab(o.at("prefab"));
                if (p.is_object() && p.contains("children"))
                    objects(p.at("children"), path, depth + 1);
            }
            if (o.contains("children")) objects(o.at("children"), path, depth + 1);
        }
    }

    void station(const std::string& path, const json& f) {
        // One second of margin on top of the lines. Three lines with Seconds [2, 3] and no
        // LineSeconds wait 1 + 2 + 3 + 4 = 10 seconds.
        double seconds = 1;
        const json lines = f.value("Lines", json::array());
        const json given = f.value("Seconds", json::array());
        for (std::size_t i = 0; i < lines.size(); ++i)
            seconds += i < given.size() ? given[i].get<double>() : f.value("LineSeconds", 4.0);
        std::string s = "enter " + path + "\nframes 2\n";
        if (!f.value("walkIn", false) && f.contains("InteractButton"))
            s += "press " + f.at("InteractButton").get<std::string>() + "\n";
        s += "wait " + std::to_string(seconds) + "\npress @Ui_Manager.ContinueGame\n";
        const json next = f.value("Next", json::array());
        found.push_back({path, next.empty() ? std::string() : next.at(0).get<std::string>(), s});
    }
};

// Runs of content stations, each ending at the story station its last one
// hands over to. A hand-over names the station or the hidden group it waits in.
struct Chain {
    // Points into Scan::found, in the order they are played.
    std::vector<const ContentStation*> stations;
    std::string ends_at;
};

// The chains of a content folder, read once per folder.
const std::vector<Chain>& chains(const std::string& content = content_dir()) {
    struct Read {
        Scan scan;
        std::vector<Chain> chains;
    };
    static std::map<std::string, Read> read;  // nodes stay put: chains point into scan
    if (auto it = read.find(content); it != read.end()) return it->second.chains;
    Read& r = read[content];
    const Scan& scan = r.scan;
    r.scan.prefabs = content + "/prefabs";
    // A fixture folder of its own scenes has none of the story's stations.
    std::ifstream file(content + "/scenes/Main_Gameplay.json");
    const json scene = json::parse(file, nullptr, false);
    // The scan must finish before any chain is built: a growing found would move the stations the
    // chains point at.
    if (scene.is_object() && scene.contains("objects")) r.scan.objects(scene.at("objects"), "", 0);
    // A name matches the station itself or its direct parent: "/A/Group" finds "/A/Group/S" but
    // not "/A/Group/Sub/S". The first in scan order wins.
    auto opened_by = [&](const std::string& named) -> const ContentStation* {
        for (const ContentStation& c : scan.found)
            if (c.path == named || (c.path.rfind(named + "/", 0) == 0 &&
                                    c.path.find('/', named.size() + 1) == std::string::npos))
                return &c;
        return nullptr;
    };
    // A chain starts at a station no other hands over to, so a closed ring of stations yields
    // none.
    for (const ContentStation& head : scan.found) {
        bool handed_over_to = false;
        for (const ContentStation& c : scan.found)
            handed_over_to = handed_over_to || opened_by(c.next) == &head;
        if (handed_over_to) continue;
        Chain chain;
        // The cap of 16 ends the walk when a head leads into a loop.
        for (const ContentStation* at = &head; at && chain.stations.size() < 16;
             at = opened_by(at->next)) {
            chain.stations.push_back(at);
            chain.ends_at = at->next;
        }
        r.chains.push_back(chain);
    }
    return r.chains;
}

// Whether a script line enters path or an object inside it ("#Name": an object by its name).
bool enters(const std::string& line, const std::string& path) {
    if (line.rfind("enter ", 0) != 0 || path.empty()) return false;
    const std::string target = line.substr(6);
    // "#Stage3" matches a path whose last name is Stage3, not objects below it.
    if (target.rfind('#', 0) == 0) return path.ends_with("/" + target.substr(1));
    // The added slash keeps "/A/Stage3" from matching "/A/Stage31".
    return target == path || target.rfind(path + "/", 0) == 0;
}

}  // namespace

std::string chapter_one(std::initializer_list<const char*> pieces) {
    std::string s;
    for (std::string p : pieces) {
        // Pass one of the two pieces: with both, the station lines would be emitted twice.
        if (p == "clothes" || p == "to_clothes")
            for (const Chain& c : chains())
                if (c.ends_at == "/Chapter1/Stations/Stage3")
                    for (const ContentStation* station : c.stations) s += station->lines;
        if (p != "to_clothes") s += script_file("ch1_" + p + ".zds");
    }
    return s;
}

int chapter_one_added_stations() {
    int n = 0;
    for (const Chain& c : chains())
        if (c.ends_at == "/Chapter1/Stations/Stage3") n += static_cast<int>(c.stations.size());
    return n;
}

std::string on_the_way(const std::string& script, int* played, const std::string& content) {
    const std::vector<Chain>& found = chains(content.empty() ? content_dir() : content);
    std::vector<std::string> lines;
    std::istringstream in(script);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    auto entered = [&](const std::string& path) {
        for (const std::string& l : lines)
            if (enters(l, path)) return true;
        return false;
    };
    std::string out;
    std::vector<bool> done(found.size());
    // A chain whose first station the script enters itself is left to the script.
    for (std::size_t i = 0; i < found.size(); ++i)
        done[i] = entered(found[i].stations.front()->path);
    for (const std::string& l : lines) {
        // Lines go in ahead of the entering line, and done keeps later entries of the same station
        // from playing the chain again.
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!done[i] && enters(l, found[i].ends_at)) {
                for (const ContentStation* station : found[i].stations) out += station->lines;
                done[i] = true;
            }
        out += l + "\n";
    }
    // Counts in the finished script, so stations the script enters itself are included, but only
    // when written with the full path, not as "#Name".
    if (played) {
        *played = 0;
        std::istringstream again(out);
        for (std::string l; std::getline(again, l);)
            for (const Chain& c : found)
                for (const ContentStation* station : c.stations)
                    *played += l == "enter " + station->path;
    }
    return out;
}

Run run_script(const std::string& script, const std::vector<std::string>& args, std::string data_dir) {
    if (data_dir.empty()) data_dir = fresh_data_dir();
    Run r;
    std::string content;  // the run's own content folder, if given
    // The last --content-dir given wins; the arguments are still passed on to the binary.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--content-dir") content = args[i + 1];
    const std::string route = on_the_way(script, &r.content_stations, content);
    fs::path dir(data_dir);
    fs::path script_path = dir / "script.zds";
    fs::path events_path = dir / "events.jsonl";
    fs::path err_path = dir / "stderr.txt";
    {
        // The block closes the stream, so the script is fully written before the child starts.
        std::ofstream s(script_path);
        s << route;
    }
    std::vector<std::string> argv_s = {ZOODAY_BIN, "--headless", "--data-dir", data_dir, "--script",
                                       script_path.string(), "--events", events_path.string()};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    // These pointers lead into argv_s, which must not change from here on; posix_spawn needs the
    // closing null.
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // With standard error going to a file, the child cannot stall on a full pipe while waitpid
    // blocks.
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The child inherits this environment, so a ZOODAY_CONTENT set for the tests reaches it as
    // well. On failure exit_code stays -1.
    if (posix_spawn(&pid, ZOODAY_BIN, &fa, nullptr, argv.data(), environ) != 0) {
        r.err = "spawn failed";
        return r;
    }
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal follows the shell's convention: signal 6 gives 134.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream ev(events_path);
    std::string line;
    while (std::getline(ev, line)) {
        if (line.empty()) continue;
        try {
            r.events.push_back(nlohmann::json::parse(line));
        } catch (const std::exception&) {
            // A line that does not parse, such as one cut short by a crash, keeps its place in the
            // stream as an event of its own.
            r.events.push_back({{"ev", "unparsable"}, {"line", line}});
        }
    }
    std::ifstream er(err_path);
    std::ostringstream es;
    es << er.rdbuf();
    r.err = es.str();
    return r;
}

}  // namespace e2e
