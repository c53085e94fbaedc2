#include <emscripten.h>

#include <map>
#include <string>

#include "engine/store/web_storage.h"
#include "engine/trace/log.h"

namespace zd {
namespace {

// Callbacks waiting for a flush, by ticket (0: nobody waits).
std::map<int, std::function<void(bool)>> g_waiting;
int g_next_ticket = 1;

// One FS.syncfs at a time (IDBFS warns, and may lose a write, when two
// overlap): requests made while one runs share the next one.
// clang-format off
EM_JS(void, zd_js_flush, (int ticket), {
    var s = Module.zdSync || (Module.zdSync = {running: false, next: []});
    s.next.push(ticket);
    function run() {
        s.running = true;
        var batch = s.next;
        s.next = [];
        FS.syncfs(false, function(err) {
            if (err) console.warn('zooday: writing back to IndexedDB failed: ' + err);
            s.running = false;
            batch.forEach(function(t) {
                if (t) _zd_web_storage_flushed(t, err ? 0 : 1);
            });
            if (s.next.length) run();
        });
    }
    if (!s.running) run();
});

EM_JS(int, zd_js_mounted, (), { return Module.zdStorageMounted ? 1 : 0; });
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zd_web_storage_flushed(int ticket, int ok) {
    auto it = g_waiting.find(ticket);
    if (it == g_waiting.end()) return;
    auto done = std::move(it->second);
    g_waiting.erase(it);
    if (done) done(ok != 0);
}

bool web_storage_mounted() {
    return zd_js_mounted() != 0;
}

void web_storage_flush(std::function<void(bool ok)> done) {
    if (!web_storage_mounted()) {
        if (done) done(true);
        return;
    }
    int ticket = 0;
    if (done) {
        ticket = g_next_ticket++;
        g_waiting.emplace(ticket, std::move(done));
    }
    zd_js_flush(ticket);
}

StoreFlusher web_storage_flusher(const std::filesystem::path& folder) {
    if (!web_storage_mounted()) return {};
    std::string dir = folder.lexically_normal().string(), root = kWebDataDir;
    if (dir != root && dir.rfind(root + "/", 0) != 0) return {};
    return [](std::function<void(bool)> done) { web_storage_flush(std::move(done)); };
}

extern "C" EMSCRIPTEN_KEEPALIVE void zd_web_flush_storage() {
    web_storage_flush();
}

}  // namespace zd
