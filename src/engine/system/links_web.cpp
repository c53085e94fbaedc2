// The browser's opener: a new tab through window.open. There are no processes
// to start in a page, so the browser's opener is the only command it knows.
#include <emscripten.h>
#include <fmt/format.h>

#include "engine/system/links.h"

namespace zd {
namespace {

constexpr const char* kBrowserOpener = "window.open";

// The new tab gets neither our page as its opener nor our address as the
// referrer. With "noopener" the browser does not say whether a pop-up blocker
// stopped it, so only a page without window.open (node) reports failure.
// clang-format off
EM_JS(int, zd_js_open_tab, (const char* url), {
    if (typeof window == 'undefined' || typeof window.open != 'function') return 0;
    try {
        window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer');
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

}  // namespace

std::vector<std::string> open_link_argv(std::string_view url) {
    return {kBrowserOpener, std::string(url)};
}

bool spawn_process(const std::vector<std::string>& argv, std::string* error) {
    if (argv.size() != 2 || argv[0] != kBrowserOpener) {
        if (error)
            *error = fmt::format("cannot start {}: a web page starts no programs",
                                 argv.empty() ? "nothing" : argv[0]);
        return false;
    }
    if (!zd_js_open_tab(argv[1].c_str())) {
        if (error) *error = "cannot open a tab: there is no browser window";
        return false;
    }
    return true;
}

}  // namespace zd
