#pragma once
// Shared by the store tests: a scratch data folder and a log catcher.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/trace/log.h"

#if __has_include(<linux/capability.h>)
#include <linux/capability.h>
#endif

// WebAssembly has no child processes and no file locks (one page runs one
// game in memory): the tests built on them are skipped there, saying so.
#ifdef __EMSCRIPTEN__
#define ZD_NEEDS_PROCESSES() GTEST_SKIP() << "WebAssembly has no child processes or file locks"
#else
#define ZD_NEEDS_PROCESSES() static_cast<void>(0)
#endif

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

// Runs f in a forked child (for limits and privileges that must not touch the
// test process) and returns what it reported: empty when all went well.
inline std::string in_child(const std::function<std::string()>& f) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string report = f();
        ssize_t n = write(fds[1], report.data(), report.size());
        _exit(n == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child died: " + std::to_string(status) + ")";
    return report;
}

// Makes file permissions bind this process even when it runs as root (CI
// containers often do), by dropping the capabilities that override them.
inline bool obey_file_permissions() {
#if !__has_include(<linux/capability.h>)
    return false;  // WebAssembly: no capabilities to drop
#else
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
#endif
}

}  // namespace zd::test
