// Reading the game's own files: whatever lies under a name costs one sentence,
// never a hang or the memory it would take.
#include "engine/io/read_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace zd {
namespace {

namespace fs = std::filesystem;

// Gives a test its own folder, made on construction and deleted with everything in it when the
// object goes out of scope, so paths from file() are valid only while the Scratch lives.
struct Scratch {
    fs::path dir;
    Scratch() {
        // mkdtemp overwrites the six X's in place, so it needs a writable, NUL-terminated buffer
        // rather than a literal. The pointer it returns is into tmpl, and dir takes its own copy
        // before tmpl goes.
        std::string tmpl = (fs::temp_directory_path() / "zd-read-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
    }
    ~Scratch() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path file(const char* name, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before the path is handed back.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
};

TEST(ReadRegularFile, TakesRegularFilesWithinTheLimitAndNamesEverythingElse) {
    Scratch s;
    // The explicit length keeps the NUL in the middle: built from the bare literal, the string
    // would end after 5 bytes instead of 9.
    fs::path ok = s.file("ok.json", std::string("{\"a\":\0 1}", 9));
    fs::path empty = s.file("empty.json", "");
    // Read below with limits of 5000 and 4999, which pins the limit as inclusive: a file of
    // exactly that size still passes.
    fs::path big = s.file("big.json", std::string(5000, 'x'));
    fs::create_directory(s.dir / "folder.json");
    // Nobody ever writes into this FIFO: opening it for reading would wait for ever.
    ASSERT_EQ(::mkfifo((s.dir / "fifo.json").c_str(), 0600), 0);
    fs::create_symlink(ok, s.dir / "link.json");
    fs::create_symlink(s.dir / "folder.json", s.dir / "link-to-folder.json");

    struct Case {
        fs::path path;
        std::uint64_t limit;
        ReadFailure failure;
        const char* error;
    } cases[] = {
        {ok, 100, ReadFailure::None, ""},
        {empty, 100, ReadFailure::None, ""},
        {big, 5000, ReadFailure::None, ""},
        {s.dir / "link.json", 100, ReadFailure::None, ""},
        {big, 4999, ReadFailure::TooBig, "is 5000 bytes, beyond the limit of 4999 bytes"},
        {s.dir / "missing.json", 100, ReadFailure::Missing, "does not exist"},
        {s.dir / "missing" / "in-a-folder.json", 100, ReadFailure::Missing, "does not exist"},
        {big / "under-a-file.json", 100, ReadFailure::Missing, "does not exist"},
        {s.dir / "folder.json", 100, ReadFailure::NotRegular, "is a folder, not a file"},
        {s.dir / "link-to-folder.json", 100, ReadFailure::NotRegular, "is a folder, not a file"},
        {s.dir / "fifo.json", 100, ReadFailure::NotRegular, "is a pipe (FIFO), not a file"},
        {"/dev/zero", 100, ReadFailure::NotRegular, "is a device, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        // Under node (the browser build's tests) mkfifo makes a plain file.
        if (c.path.filename() == "fifo.json" && !fs::is_fifo(c.path)) continue;
        ReadResult r = read_regular_file(c.path, c.limit);
        EXPECT_EQ(r.failure, c.failure) << r.error;
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(bool(r), c.failure == ReadFailure::None);
    }
    EXPECT_EQ(*read_regular_file(ok, 100).bytes, std::string("{\"a\":\0 1}", 9));
    EXPECT_EQ(*read_regular_file(big, 5000).bytes, std::string(5000, 'x'));

    // Root can open a file whatever its permission bits say, so this case would fail there.
    if (::geteuid() != 0) {
        fs::path locked = s.file("locked.json", "{}");
        fs::permissions(locked, fs::perms::none);
        ReadResult r = read_regular_file(locked, 100);
        EXPECT_EQ(r.failure, ReadFailure::Unreadable);
        EXPECT_NE(r.error.find("cannot be opened"), std::string::npos) << r.error;
    }
}

TEST(ReadRegularFile, PrintableEscapesControlBytesAndClipsLongText) {
    // max counts input bytes: 1000 letters with a max of 10 leave 10 shown and 990 reported.
    struct Case {
        std::string in;
        std::size_t max;
        std::string out;
    } cases[] = {
        {"plain words", 200, "plain words"},
        {std::string("a\0b", 3), 200, "a\\x00b"},
        {"bell\a, escape\x1b[2J, del\x7f, tab\t, newline\n", 200,
         "bell\\x07, escape\\x1B[2J, del\\x7F, tab\\x09, newline\\x0A"},
        {"caf\xc3\xa9", 200, "caf\xc3\xa9"},  // UTF-8 stays as it is
        {std::string(1000, 'e'), 10, "eeeeeeeeee... (990 more bytes)"},
    };
    for (const Case& c : cases) EXPECT_EQ(printable(c.in, c.max), c.out);
    EXPECT_EQ(byte_count(300), "300 bytes");
    // Units are powers of 1024: 40 << 20 is 41943040 bytes, shown as 40 MB.
    EXPECT_EQ(byte_count(40ull << 20), "40 MB");
    EXPECT_EQ(byte_count(640ull << 10), "640 KB");
}

}  // namespace
}  // namespace zd
