#pragma once
// The browser build's lasting storage: IndexedDB (emscripten's IDBFS) mounted
// at kWebDataDir. The module's pre-js (idbfs_pre.js) mounts it and reads it
// back before main() starts; every flush writes the in-memory files back.
// Under node (the tests) nothing is mounted: the real file system needs no
// flushing.
//
// Hooks the page calls (exported from the wasm module):
//   zd_web_flush_storage()  on page hide (visibilitychange to hidden, pagehide):
//                           writes back whatever is not yet, pictures included.
// Asking for persistent storage (navigator.storage.persist()) is the page's.
#include <filesystem>

#include "engine/store/settings_store.h"

namespace zd {

inline constexpr const char* kWebDataDir = "/zooday";

// True when kWebDataDir is mounted on IndexedDB (in a browser).
bool web_storage_mounted();

// A flusher for a store in folder: the IndexedDB write-back when folder lies
// under the mount, else none.
StoreFlusher web_storage_flusher(const std::filesystem::path& folder);

// Writes back now; done (if any) is called when that is over.
void web_storage_flush(std::function<void(bool ok)> done = {});

extern "C" void zd_web_flush_storage();

}  // namespace zd
