#pragma once
// Reading the files the game opens for itself (content, settings, scripts,
// pictures, the ad network's behaviour). Whatever lies under the name, a
// folder, a FIFO nobody writes to, a device or a file far too big, costs one
// clear sentence, never a hang, an abort or the memory it would take.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zd {

enum class ReadFailure {
    None,
    Missing,     // nothing under that name
    NotRegular,  // a folder, a FIFO, a device, a socket
    TooBig,      // over the caller's limit
    Unreadable,  // permissions, I/O errors
};

struct ReadResult {
    std::optional<std::string> bytes;  // the whole file when it could be read
    ReadFailure failure = ReadFailure::None;
    std::string error;  // "is a folder, not a file", ...: follows the file's name in a sentence

    explicit operator bool() const { return bytes.has_value(); }
};

// Opens `path` without blocking (a FIFO with no writer would otherwise wait
// for one), makes sure the open file is a regular one of at most `max_bytes`,
// and reads it whole. The size is checked on the open file, not the name, so
// a file swapped in between cannot slip past.
ReadResult read_regular_file(const std::filesystem::path& path, std::uint64_t max_bytes);

// "12 MB", "640 KB", "300 bytes": a byte count in a log line.
std::string byte_count(std::uint64_t bytes);

// `text` fit for a one-line message: control bytes (and DEL) written as \xNN,
// and anything past `max_chars` cut off with a note of how much was left.
std::string printable(std::string_view text, std::size_t max_chars = 200);

}  // namespace zd
