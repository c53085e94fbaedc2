#include "e2e/run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

Validated validate(const std::string& content_dir) {
    return run_command(std::string("'") + ZOODAY_BIN + "' validate --content-dir '" + content_dir +
                       "' 2>&1");
}

std::string content_dir() {
    if (const char* env = std::getenv("ZOODAY_CONTENT"); env && *env) return env;
    return CONTENT_DIR;
}

bool reported_at(const std::string& text, const std::string& file, const std::string& rest) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(file + ":", 0) != 0) continue;
        std::size_t p = file.size() + 1;
        auto number = [&] {
            const std::size_t from = p;
            while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p]))) ++p;
            return p > from && p < line.size() && line[p++] == ':';
        };
        if (number() && number() && line.compare(p, rest.size() + 1, " " + rest) == 0)
            return true;
    }
    return false;
}

Validated run_command(const std::string& cmd) {
    Validated v;
    std::FILE* f = popen(cmd.c_str(), "r");
    if (!f) return v;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) v.text += buf;
    int status = pclose(f);
    v.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return v;
}

std::string script_file(const std::string& name) {
    std::ifstream in(std::string(E2E_SCRIPTS) + "/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// Script lines for the content stations telling Mom hands over to before the
// clothes, one entry each: each a Task_Station, followed through its Next.
std::vector<std::string> stations_before_the_clothes() {
    const std::string clothes = "/Chapter1/Stations/Stage3";
    std::ifstream file(content_dir() + "/scenes/Main_Gameplay.json");
    nlohmann::json scene = nlohmann::json::parse(file);
    nlohmann::json fields =
        object_at(scene, "/Chapter1/Stations/Stage2/Inform_Station").at("components").at(0).at("fields");
    std::string next = fields.at("ChangeClothesTask");
    std::vector<std::string> out;
    for (int guard = 0; next != clothes && guard < 10; ++guard) {
        // The object named, or the hidden group it waits in.
        const nlohmann::json& named = object_at(scene, next);
        const nlohmann::json* station = nullptr;
        std::string at;
        auto look = [&](const nlohmann::json& o, const std::string& path) {
            if (o.contains("components"))
                for (const auto& c : o.at("components"))
                    if (c.value("class", "") == "Task_Station") station = &c.at("fields"), at = path;
        };
        look(named, next);
        if (named.contains("children"))
            for (const auto& o : named.at("children"))
                if (!station) look(o, next + "/" + o.at("name").get<std::string>());
        if (!station) throw std::runtime_error(next + " holds no Task_Station to play on the way to the clothes");
        double seconds = 1;
        const nlohmann::json lines = station->value("Lines", nlohmann::json::array());
        const nlohmann::json given = station->value("Seconds", nlohmann::json::array());
        for (std::size_t i = 0; i < lines.size(); ++i)
            seconds += i < given.size() ? given[i].get<double>() : station->value("LineSeconds", 4.0);
        out.push_back("enter " + at + "\nframes 2\npress " + station->at("InteractButton").get<std::string>() +
                      "\nwait " + std::to_string(seconds) + "\npress @Ui_Manager.ContinueGame\n");
        next = station->at("Next").at(0);
    }
    return out;
}

}  // namespace

std::string chapter_one(std::initializer_list<const char*> pieces) {
    std::string s;
    for (std::string p : pieces) {
        if (p == "clothes" || p == "to_clothes")
            for (const std::string& station : stations_before_the_clothes()) s += station;
        if (p != "to_clothes") s += script_file("ch1_" + p + ".zds");
    }
    return s;
}

int chapter_one_added_stations() {
    return static_cast<int>(stations_before_the_clothes().size());
}

Run run_script(const std::string& script, const std::vector<std::string>& args, std::string data_dir) {
    if (data_dir.empty()) data_dir = fresh_data_dir();
    fs::path dir(data_dir);
    fs::path script_path = dir / "script.zds";
    fs::path events_path = dir / "events.jsonl";
    fs::path err_path = dir / "stderr.txt";
    {
        std::ofstream s(script_path);
        s << script;
    }
    std::vector<std::string> argv_s = {ZOODAY_BIN, "--headless", "--data-dir", data_dir, "--script",
                                       script_path.string(), "--events", events_path.string()};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    Run r;
    if (posix_spawn(&pid, ZOODAY_BIN, &fa, nullptr, argv.data(), environ) != 0) {
        r.err = "spawn failed";
        return r;
    }
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream ev(events_path);
    std::string line;
    while (std::getline(ev, line)) {
        if (line.empty()) continue;
        try {
            r.events.push_back(nlohmann::json::parse(line));
        } catch (const std::exception&) {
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
