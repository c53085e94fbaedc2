#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/trace/log.h"

namespace zd::test {

// A fresh folder under the system's temp folder, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zd-system-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Every log line written while it lives.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture()
        : id(add_log_sink([this](LogLevel, std::string_view t) { lines.emplace_back(t); })) {}
    ~LogCapture() { remove_log_sink(id); }
    int count(std::string_view needle) const {
        int n = 0;
        for (auto& l : lines) n += l.find(needle) != std::string::npos;
        return n;
    }
};

}  // namespace zd::test
