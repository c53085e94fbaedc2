/*
 * Reads a whole regular file into memory under a byte limit and gives back either its bytes or a
 * failure kind with a message. The type and size checks use the descriptor that is then read, so
 * they concern the same file even if the path is replaced meanwhile. The messages leave out the
 * path and start with a verb; two small helpers format sizes and raw text for display.
 */
#include "engine/io/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zd {
namespace {

ReadResult failed(ReadFailure why, std::string error) {
    ReadResult r;
    r.failure = why;
    r.error = std::move(error);
    return r;
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a pipe (FIFO), not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    return "is not a regular file";
}

}  // namespace

// A larger unit starts at ten of it, so rounding down loses less than a tenth: 10239 stays "10239
// bytes", 10240 becomes "10 KB".
std::string byte_count(std::uint64_t bytes) {
    if (bytes >= (10ull << 20)) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= (10ull << 10)) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

ReadResult read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes) {
    // O_NONBLOCK: opening a FIFO for reading waits for a writer without it.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        int err = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (err == ENOENT || err == ENOTDIR) return failed(ReadFailure::Missing, "does not exist");
        return failed(ReadFailure::Unreadable,
                      std::string("cannot be opened: ") + std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Kept before close, which may overwrite errno.
        int err = errno;
        ::close(fd);
        return failed(ReadFailure::Unreadable,
                      std::string("cannot be read: ") + std::strerror(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return failed(ReadFailure::NotRegular, kind_of(st.st_mode));
    }
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > max_bytes) {
        ::close(fd);
        return failed(ReadFailure::TooBig,
                      "is " + byte_count(size) + ", beyond the limit of " + byte_count(max_bytes));
    }
    // A regular file never blocks; reading goes on past the size fstat saw
    // only up to the limit, in case the file grows meanwhile.
    std::string out;
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    // The end shows only as a read of 0 bytes into a buffer with room, so a full buffer grows
    // first. With 100 bytes and a limit of 1000: read 100, grow to 1000, read 0, trim back to 100.
    for (;;) {
        if (got == out.size()) {
            if (out.size() >= max_bytes) {
                // The buffer is full at the limit; one extra byte tells a file of exactly
                // max_bytes, which is accepted, from a longer one.
                char probe;
                ssize_t n = ::read(fd, &probe, 1);
                if (n > 0) {
                    ::close(fd);
                    return failed(ReadFailure::TooBig, "grew beyond the limit of " +
                                                           byte_count(max_bytes) + " while read");
                }
                break;
            }
            out.resize(std::min<std::uint64_t>(max_bytes, out.size() + 4096));
        }
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return failed(ReadFailure::Unreadable,
                          std::string("cannot be read: ") + std::strerror(err));
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(got);
    ReadResult r;
    r.bytes = std::move(out);
    return r;
}

// The limit counts input bytes, not the longer escaped output: "a", a newline and "bcd" with
// max_chars 3 give "a\x0Ab... (2 more bytes)".
std::string printable(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t n = std::min(text.size(), max_chars);
    out.reserve(n + 32);
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, because where char is signed bytes from 0x80 up would be negative and get
        // escaped as control characters; this way UTF-8 passes through.
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > max_chars)
        out += "... (" + std::to_string(text.size() - max_chars) + " more bytes)";
    return out;
}

}  // namespace zd
