#include "engine/store/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include "engine/store/web_storage.h"
#endif

namespace zd {
namespace {

std::filesystem::path home_dir() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // A service account or a stripped environment may have no HOME.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return std::filesystem::current_path();
}

}  // namespace

std::filesystem::path default_data_dir() {
#ifdef __EMSCRIPTEN__
    if (web_storage_mounted()) return kWebDataDir;  // a browser: IndexedDB
#endif
    std::filesystem::path base;
    // A relative XDG_DATA_HOME is invalid by the base-directory rules and would
    // make the store depend on the working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && xdg[0] == '/')
        base = xdg;
    else
        base = home_dir() / ".local" / "share";
    std::filesystem::path dir = base / "zooday";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

}  // namespace zd
