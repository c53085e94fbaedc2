/*
 * Prints one row per sound in the content folder, with its length, loudness and the content files
 * that name it, and can write each as a WAV. A first pass over the folder splits the JSON files
 * into sound names and the texts of everything else. The second loop builds each clip, measures it
 * and searches those texts for its name. A clip that cannot be built gets an error line in place
 * of its row, and the table goes on.
 */
#include "app/tools/sound_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <sstream>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_meter.h"

namespace zd::app {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int print_sound_table(const std::string& content_dir, const std::string& wav_dir,
                      std::ostream& out) {
    const fs::path root(content_dir);
    std::vector<std::string> names;
    std::map<std::string, std::string> texts;  // every content file, for where a sound is named
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        // The name is the path below root without extension and with forward slashes on every
        // platform: root/sounds/ui/click.json becomes "sounds/ui/click", the form searched for
        // below.
        std::string rel = fs::relative(e.path(), root).replace_extension().generic_string();
        if (rel.rfind("sounds/", 0) == 0)
            names.push_back(rel);
        else
            texts[rel] = read_text(e.path());
    }
    std::sort(names.begin(), names.end());
    if (!wav_dir.empty()) fs::create_directories(wav_dir);
    int code = 0;
    out << fmt::format("{:<28} {:<12} {:>7} {:>9} {:>9}  {}\n", "clip", "preset", "seconds",
                       "rms dBFS", "peak dBFS", "where");
    for (const std::string& name : names) {
        // The final false turns exceptions off, so broken JSON comes back as a discarded value
        // instead of ending the whole table.
        auto j = nlohmann::json::parse(read_text(root / (name + ".json")), nullptr, false);
        std::string error;
        auto clip = AudioClip::from_json(j, &error);
        if (!clip) {
            out << name << ": " << error << "\n";
            code = 1;
            continue;
        }
        Loudness l = measure_loudness(clip->samples(), clip->sample_rate);
        std::set<std::string> where;
        // The quotes make this a whole-string match, so "sounds/ui/click" is not found inside
        // "sounds/ui/click2". Sound files are not among the texts, so a mention in another sound
        // does not count as a use.
        for (const auto& [file, text] : texts)
            if (text.find("\"" + name + "\"") != std::string::npos) where.insert(file);
        if (name == "sounds/ui/click") where.insert("every press (ButtonSounds)");
        std::string places;
        for (const auto& w : where) places += (places.empty() ? "" : ", ") + w;
        out << fmt::format("{:<28} {:<12} {:>7.2f} {:>9.1f} {:>9.1f}  {}{}\n", name,
                           j.value("preset", "?"), clip->duration(), l.rms_db, l.peak_db,
                           places.empty() ? "(unused)" : places, clip->loopable ? " [loops]" : "");
        if (!wav_dir.empty()) {
            // Drops the seven characters of "sounds/", which every name here starts with:
            // "sounds/ui/click" is written to ui/click.wav under wav_dir, hence the subfolder made
            // next.
            std::string file = (fs::path(wav_dir) / (name.substr(7) + ".wav")).string();
            fs::create_directories(fs::path(file).parent_path());
            if (!write_wav(file, clip->samples().data(), clip->samples().size(), 1,
                           clip->sample_rate, error)) {
                out << error << "\n";
                code = 1;
            }
        }
    }
    return code;
}

}  // namespace zd::app
