#pragma once
// Shared by the store tests: a scratch data folder and a log catcher.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/trace/log.h"

namespace zd::test {

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zd-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Collects error lines while alive and keeps them off stderr.
class ErrorLog {
  public:
    ErrorLog() {
        set_log_echo(false);
        id_ = add_log_sink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) lines.emplace_back(text);
        });
    }
    ~ErrorLog() {
        remove_log_sink(id_);
        set_log_echo(true);
    }
    std::vector<std::string> lines;

  private:
    int id_ = 0;
};

inline std::string read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zd::test
