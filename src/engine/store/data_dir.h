#pragma once
// Where the game keeps what outlives a run: the settings store and pictures.
// In a browser that is IndexedDB (web_storage.h).
#include <filesystem>

namespace zd {

// $XDG_DATA_HOME/zooday, or ~/.local/share/zooday when XDG_DATA_HOME is unset or
// not absolute. Created when missing; if that fails the path is still returned
// and opening the store there reports the error.
std::filesystem::path default_data_dir();

}  // namespace zd
