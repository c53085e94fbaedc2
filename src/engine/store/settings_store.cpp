#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <system_error>

#include "engine/compat/charconv.h"
#include "engine/io/read_file.h"
#include "engine/trace/log.h"
#include "engine/trace/trace.h"
#ifdef __EMSCRIPTEN__
#include "engine/store/web_storage.h"
#endif

namespace zd {
namespace {

// Marks a file as ours, so that another program's database that happens to sit
// under our name is treated as unreadable instead of being written into.
constexpr int kApplicationId = 0x5A445354;

// `sum` checks each value: damage SQLite cannot see (bytes changed inside an
// overflow page) must not come back as a healthy value.
constexpr const char* kCreateSchema =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value, sum INTEGER) WITHOUT ROWID";
// Preparing this proves the schema: it fails unless `key` is unique.
constexpr const char* kLayoutProbe =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value, sum) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value, sum = excluded.sum";
// Stores made before `sum` (or rows written by another tool) get their sums.
constexpr const char* kAddSums =
    "ALTER TABLE settings ADD COLUMN sum INTEGER; "
    "UPDATE settings SET sum = zd_sum(key, value)";
constexpr const char* kFillSums = "UPDATE settings SET sum = zd_sum(key, value) WHERE sum IS NULL";

// FNV-1a over the key, the value's type and its bytes as SQLite holds them.
struct Sum {
    std::uint64_t h = 1469598103934665603ull;
    void add(const void* p, std::size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
};

sqlite3_int64 value_sum(std::string_view key, int type, sqlite3_int64 i, double d,
                        std::string_view text) {
    Sum s;
    s.add(key.data(), key.size());
    unsigned char t = static_cast<unsigned char>(type);
    s.add(&t, 1);
    if (type == SQLITE_INTEGER) s.add(&i, sizeof i);
    if (type == SQLITE_FLOAT) s.add(&d, sizeof d);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) s.add(text.data(), text.size());
    sqlite3_int64 out;
    std::memcpy(&out, &s.h, sizeof out);
    return out;
}

// The sum of what a statement's columns key_col and key_col + 1 hold. Each
// value is read only through the accessor of its own type (the others would
// convert it in place).
sqlite3_int64 column_sum(sqlite3_stmt* st, int key_col) {
    auto bytes = [&](int c, bool blob) {
        const void* p = blob ? sqlite3_column_blob(st, c) : sqlite3_column_text(st, c);
        return std::string_view(static_cast<const char*>(p),
                                p ? static_cast<std::size_t>(sqlite3_column_bytes(st, c)) : 0);
    };
    int v = key_col + 1;
    int type = sqlite3_column_type(st, v);
    std::string_view key = bytes(key_col, false);
    switch (type) {
        case SQLITE_INTEGER:
            return value_sum(key, type, sqlite3_column_int64(st, v), 0, {});
        case SQLITE_FLOAT:
            return value_sum(key, type, 0, sqlite3_column_double(st, v), {});
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            return value_sum(key, type, 0, 0, bytes(v, type == SQLITE_BLOB));
        default:
            return value_sum(key, type, 0, 0, {});
    }
}

// zd_sum(key, value), for filling in sums in SQL.
void sql_sum(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto bytes = [](sqlite3_value* v, bool blob) {
        const void* p = blob ? sqlite3_value_blob(v) : sqlite3_value_text(v);
        return std::string_view(static_cast<const char*>(p),
                                p ? static_cast<std::size_t>(sqlite3_value_bytes(v)) : 0);
    };
    int type = sqlite3_value_type(argv[1]);
    std::string_view key = bytes(argv[0], false);
    sqlite3_int64 sum;
    switch (type) {
        case SQLITE_INTEGER:
            sum = value_sum(key, type, sqlite3_value_int64(argv[1]), 0, {});
            break;
        case SQLITE_FLOAT:
            sum = value_sum(key, type, 0, sqlite3_value_double(argv[1]), {});
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            sum = value_sum(key, type, 0, 0, bytes(argv[1], type == SQLITE_BLOB));
            break;
        default:
            sum = value_sum(key, type, 0, 0, {});
    }
    sqlite3_result_int64(ctx, sum);
}

void add_sum_function(sqlite3* db) {
    sqlite3_create_function(db, "zd_sum", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sql_sum,
                            nullptr, nullptr);
}

// A row's value reads back as it was written: no sum (another tool wrote
// it) is taken on trust.
bool sum_holds(sqlite3_stmt* st, int key_col) {
    int sum_col = key_col + 2;
    return sqlite3_column_type(st, sum_col) == SQLITE_NULL ||
           sqlite3_column_int64(st, sum_col) == column_sum(st, key_col);
}

enum class Problem {
    None,
    Damaged,   // SQLite finds the file corrupt or not a database, or it is not ours: move it aside
    Unusable,  // the file may be fine but cannot be used now (no file handles, read-only, busy,
               // disk full, I/O): leave it where it is
};

struct Loaded {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    std::map<std::string, SettingValue, std::less<>> rows;
    Problem problem = Problem::None;
    std::string reason;
};

Problem classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return Problem::Damaged;
        default:
            return Problem::Unusable;
    }
}

void fail(Loaded& l, Problem p, std::string reason) {
    if (l.upsert) sqlite3_finalize(l.upsert);
    if (l.db) sqlite3_close(l.db);
    l.upsert = nullptr;
    l.db = nullptr;
    l.problem = p;
    l.reason = std::move(reason);
}

void fail_rc(Loaded& l, int rc) {
    std::string msg = l.db ? sqlite3_errmsg(l.db) : sqlite3_errstr(rc);
    fail(l, classify(rc), std::move(msg));
}

bool exec(Loaded& l, const char* sql) {
    int rc = sqlite3_exec(l.db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail_rc(l, rc);
    return rc == SQLITE_OK;
}

// Runs a one-row query and hands its first column to `take`.
template <class F>
bool query_one(Loaded& l, const char* sql, F&& take) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(l.db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) take(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        fail_rc(l, rc);
        return false;
    }
    return true;
}

std::int32_t saturate(sqlite3_int64 v) {
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : v > hi ? hi : v);
}

// Column `col` of the current row as a setting; nullopt for a type the game
// never writes.
std::optional<SettingValue> column_value(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            return saturate(sqlite3_column_int64(st, col));
        case SQLITE_FLOAT:
            return static_cast<float>(sqlite3_column_double(st, col));
        case SQLITE_TEXT: {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            return std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
        }
        default:
            return std::nullopt;
    }
}

std::string column_text(sqlite3_stmt* st, int col) {
    const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col)))
             : std::string();
}

bool read_rows(Loaded& l) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(l.db, "SELECT key, value, sum FROM settings", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(l, Problem::Damaged, std::string("unexpected layout: ") + sqlite3_errmsg(l.db));
        return false;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        std::string key = column_text(st, 0);
        if (!sum_holds(st, 0)) {
            sqlite3_finalize(st);
            fail(l, Problem::Damaged,
                 "the value of \"" + printable(key, 80) + "\" does not read back as written");
            return false;
        }
        if (auto v = column_value(st, 1))
            l.rows[key] = std::move(*v);
        else
            // Only another program writes blobs or nulls; the key reads absent
            // until the game writes it again.
            log_warning("settings store: ignoring key \"" + key +
                        "\" with a value of no known type");
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        fail_rc(l, rc);
        return false;
    }
    return true;
}

using Rows = std::map<std::string, SettingValue, std::less<>>;

struct Salvaged {
    Rows rows;
    std::vector<std::string> dropped;  // keys listed whose values did not read back intact
};

// Every key that still reads from a damaged (or unwritable) store file, read
// without writing anything to it. Whole scans only: a lookup by key compares
// its way down the tree and fails on any damaged row it passes. Keys are
// listed from both ends, so that a bad page loses only the keys on it; the rows
// are then read in key order, and a row whose value fails is skipped by name
// and the scan begun again, so that a bad overflow page loses only its value.
// A value that reads but not as it was written (its sum differs) is dropped
// too. Files that are not ours give nothing.
Salvaged salvage(sqlite3* db) {
    Salvaged out;
    sqlite3_stmt* st = nullptr;
    bool ours = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == kApplicationId;
    sqlite3_finalize(st);
    if (!ours) return out;

    std::set<std::string> keys;
    for (const char* sql :
         {"SELECT key FROM settings ORDER BY key", "SELECT key FROM settings ORDER BY key DESC"}) {
        st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                if (sqlite3_column_type(st, 0) != SQLITE_NULL) keys.insert(column_text(st, 0));
        sqlite3_finalize(st);
    }
    // The skip list lives in the connection's own temporary database, so the
    // file is never written.
    if (sqlite3_exec(db, "CREATE TEMP TABLE skip(k TEXT PRIMARY KEY)", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return out;
    // A store from before the sums has none to check.
    st = nullptr;
    bool sums =
        sqlite3_prepare_v2(db, "SELECT sum FROM settings LIMIT 0", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    const std::string columns = sums ? "key, value, sum" : "key, value, NULL";
    std::set<std::string> untyped;  // values of no type we know: ignored, not lost
    sqlite3_stmt* skip = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO temp.skip VALUES(?1)", -1, &skip, nullptr);
    bool finished = false;
    for (bool descending : {false, true}) {
        std::string sql = "SELECT " + columns +
                          " FROM settings WHERE +key NOT IN temp.skip ORDER BY key" +
                          (descending ? " DESC" : "");
        for (std::size_t attempt = 0; attempt <= keys.size() && !finished; ++attempt) {
            st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) break;
            std::optional<std::string> last;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
                last = column_text(st, 0);
                if (!sum_holds(st, 0)) continue;  // listed, so reported as dropped below
                if (auto v = column_value(st, 1))
                    out.rows.emplace(*last, std::move(*v));
                else
                    untyped.insert(*last);
            }
            sqlite3_finalize(st);
            if (rc == SQLITE_DONE) {
                finished = true;
                break;
            }
            // The row that failed is the next listed key after the last good one.
            std::optional<std::string> bad;
            if (descending) {
                auto it = last ? keys.lower_bound(*last) : keys.end();
                if (it != keys.begin()) bad = *std::prev(it);
            } else {
                auto it = last ? keys.upper_bound(*last) : keys.begin();
                if (it != keys.end()) bad = *it;
            }
            if (!bad || !skip) break;  // damage among keys we could not list
            sqlite3_reset(skip);
            sqlite3_bind_text(skip, 1, bad->data(), static_cast<int>(bad->size()),
                              SQLITE_TRANSIENT);
            sqlite3_step(skip);
        }
        if (finished) break;
    }
    sqlite3_finalize(skip);
    for (const std::string& k : keys)
        if (!out.rows.count(k) && !untyped.count(k)) out.dropped.push_back(k);
    return out;
}

// Percent-encodes a path for a "file:" URI.
std::string file_uri(const std::filesystem::path& file) {
    std::string out = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// What still reads from `file`, changing nothing in it. First as the store
// opens it, so that commits still in the journal count (nothing is written
// back: no checkpoint on close); if even reading needs a write it cannot make
// (a read-only folder or file), the file alone as it stands on disk.
Salvaged read_what_reads(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    for (bool immutable : {false, true}) {
        sqlite3* db = nullptr;
        std::string name = immutable ? file_uri(file) + "?immutable=1" : file.string();
        int flags = immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
        bool readable = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK;
        if (readable) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            readable = sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr,
                                    nullptr) == SQLITE_OK &&
                       sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                                    nullptr) == SQLITE_OK;
        }
        Salvaged got;
        if (readable) got = salvage(db);
        // Every statement is finalised by now, so this closes the file; a
        // connection left open would hold the damaged file for the whole run.
        if (sqlite3_close(db) != SQLITE_OK)
            log_warning("settings store: could not close " + file.string());
        if (readable) return got;
    }
    return {};
}

// "a, b and 3 more": keys for one log line.
std::string key_list(const std::vector<std::string>& keys) {
    std::string out;
    std::size_t shown = std::min<std::size_t>(keys.size(), 8);
    for (std::size_t i = 0; i < shown; ++i) out += (i ? ", " : "") + printable(keys[i], 60);
    if (keys.size() > shown) out += " and " + std::to_string(keys.size() - shown) + " more";
    return out;
}

bool is_damaged(Loaded& l, const std::filesystem::path& file) {
    // Anything but a file under our name (a folder, a socket) cannot be a store.
    std::error_code ec;
    auto st = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
        fail(l, Problem::Damaged, "not a file");
        return true;
    }
    return false;
}

Loaded load(const std::filesystem::path& file) {
    Loaded l;
    if (is_damaged(l, file)) return l;
    int rc =
        sqlite3_open_v2(file.c_str(), &l.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        fail_rc(l, rc);
        return l;
    }
    // Closing checkpoints the WAL into the main file, which would write into a
    // file we are about to move aside; allowed again once the file checks out.
    sqlite3_db_config(l.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Exclusive locking keeps the WAL index in our memory instead of a shared
    // -shm file: only one game may use the folder anyway (the flock in open),
    // and it spares us the shared-memory file on filesystems that mishandle it.
    if (!exec(l, "PRAGMA locking_mode=EXCLUSIVE")) return l;

    // Checks first, so that a file we end up moving aside is kept as it was.
    std::string check;
    if (!query_one(l, "PRAGMA integrity_check(1)", [&](sqlite3_stmt* st) {
            if (auto* t = sqlite3_column_text(st, 0)) check = reinterpret_cast<const char*>(t);
        }))
        return l;
    if (check != "ok") {
        std::replace(check.begin(), check.end(), '\n', ' ');  // one log line
        fail(l, Problem::Damaged, "integrity check failed: " + check);
        return l;
    }
    int app_id = 0, tables = 0;
    if (!query_one(l, "PRAGMA application_id",
                   [&](sqlite3_stmt* st) { app_id = sqlite3_column_int(st, 0); }) ||
        !query_one(l, "SELECT count(*) FROM sqlite_schema",
                   [&](sqlite3_stmt* st) { tables = sqlite3_column_int(st, 0); }))
        return l;
    bool fresh = app_id == 0 && tables == 0;
    if (!fresh && app_id != kApplicationId) {
        fail(l, Problem::Damaged, "not a settings store of this game");
        return l;
    }
    if (sqlite3_db_readonly(l.db, "main") == 1) {
        fail(l, Problem::Unusable, "the file is read-only");
        return l;
    }

    // Durability. Each write is its own autocommit transaction. In WAL mode a
    // commit appends the changed pages plus a commit frame to the -wal file;
    // with synchronous=FULL that file is fsynced before the commit returns. So
    // an acknowledged write is in the kernel (a process kill cannot lose it) and
    // on the disk (a power cut cannot either). A kill in the middle of a commit
    // leaves a torn frame whose checksum fails; recovery at the next open drops
    // it and the store opens at the last complete commit. Checkpoints copy whole
    // committed frames and are simply redone from the WAL if interrupted.
    if (!exec(l, "PRAGMA journal_mode=WAL") || !exec(l, "PRAGMA synchronous=FULL")) return l;

    if (fresh) {
        // A new (or empty) file: give it our layout in one transaction.
        std::string sql = std::string("BEGIN; ") + kCreateSchema +
                          "; PRAGMA application_id=" + std::to_string(kApplicationId) + "; COMMIT;";
        if (!exec(l, sql.c_str())) return l;
    }

    sqlite3_stmt* probe = nullptr;
    rc = sqlite3_prepare_v2(l.db, kLayoutProbe, -1, &probe, nullptr);
    sqlite3_finalize(probe);
    if (rc != SQLITE_OK) {
        fail(l, Problem::Damaged, std::string("unexpected layout: ") + sqlite3_errmsg(l.db));
        return l;
    }
    add_sum_function(l.db);
    probe = nullptr;
    bool has_sums = sqlite3_prepare_v2(l.db, "SELECT sum FROM settings LIMIT 0", -1, &probe,
                                       nullptr) == SQLITE_OK;
    sqlite3_finalize(probe);
    std::string fill = std::string("BEGIN; ") + (has_sums ? kFillSums : kAddSums) + "; COMMIT;";
    if (!exec(l, fill.c_str())) return l;
    rc = sqlite3_prepare_v3(l.db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &l.upsert, nullptr);
    if (rc != SQLITE_OK) {
        fail(l, Problem::Damaged, std::string("unexpected layout: ") + sqlite3_errmsg(l.db));
        return l;
    }
    if (read_rows(l)) sqlite3_db_config(l.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return l;
}

// Why a store that could not be opened for writing cannot be, in the player's
// words where we can tell: a read-only folder or file.
std::string why_unwritable(const std::filesystem::path& dir, const std::filesystem::path& file,
                           const std::string& reason) {
    std::string probe = (dir / ".zooday-write-test-XXXXXX").string();
    int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.c_str());
    } else if (errno == EACCES || errno == EROFS || errno == EPERM) {
        return "the data folder " + dir.string() + " is read-only";
    }
    fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    else if (errno == EACCES || errno == EROFS || errno == EPERM)
        return "the file " + file.string() + " is read-only";
    return "cannot open the settings store " + file.string() + " (" + reason + ")";
}

std::string utc_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Renames file (and the journal files SQLite would otherwise replay into a new
// store) to "<file>.<UTC time>.corrupt[-N]". Returns the new name of file, or
// an empty path with `error` set.
std::filesystem::path move_aside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string base = file.string() + "." + utc_stamp();
    fs::path target = base + ".corrupt";
    for (int n = 2; fs::exists(target, ec) || fs::exists(target.string() + "-wal", ec); ++n)
        target = base + ".corrupt-" + std::to_string(n);

    bool have_main = fs::exists(fs::symlink_status(file, ec));
    if (have_main) {
        fs::rename(file, target, ec);
        if (ec) {
            error = ec.message();
            return {};
        }
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = file.string() + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, target.string() + suffix, ec);
        if (ec) {
            error = side.string() + ": " + ec.message();
            return {};
        }
    }
    return target;
}

bool same_value(const SettingValue& a, const SettingValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* fa = std::get_if<float>(&a)) {
        float fb = std::get<float>(b);
        return std::memcmp(fa, &fb, sizeof fb) == 0;  // tells -0 from 0, matches NaN
    }
    return a == b;
}

}  // namespace

SettingsStore::~SettingsStore() {
    close();
}

StoreOpenResult SettingsStore::open(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    close();
    StoreOpenResult result;
    std::error_code ec;
    // SQLite (as Debian builds it) reads a name starting "file:" as a URI whose
    // query can change how the database is opened; an absolute path never is one.
    fs::path dir = fs::absolute(folder, ec);
    if (ec) dir = folder;
    fs::path file = dir / kFileName;
#ifdef __EMSCRIPTEN__
    if (!flusher_) flusher_ = web_storage_flusher(dir);
#endif

    // The game plays on with what it could read, in memory; nothing is moved
    // or deleted, so the next start finds the file as it was.
    auto unsaved = [&](std::string why, std::map<std::string, SettingValue, std::less<>> rows) {
        close();
        values_.clear();
        for (auto& [k, v] : rows) values_.emplace(k, Entry{std::move(v), false});
        unsaved_ = true;
        result.status = StoreOpenResult::Status::Failed;
        if (!lost_.empty()) why = lost_ + ", and " + why;
        result.message = "progress can't be saved: " + why + "; playing on with " +
                         std::to_string(values_.size()) + " saved setting" +
                         (values_.size() == 1 ? "" : "s") + " read from it";
        log_error(result.message);
        return result;
    };

    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec))
        return unsaved("cannot use data folder " + dir.string() + ": " +
                           (ec ? ec.message() : std::string("not a folder")),
                       {});

    fs::path lock_path = dir / kLockName;
    lock_fd_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    int err = errno;
    if (lock_fd_ < 0) lock_fd_ = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock_fd_ < 0) {
        std::string why =
            err == EACCES || err == EROFS || err == EPERM
                ? "the data folder " + dir.string() + " is read-only"
                : "cannot create lock file " + lock_path.string() + ": " + std::strerror(err);
        return unsaved(why, read_what_reads(file).rows);
    }
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        err = errno;
        if (err == EWOULDBLOCK) {
            close();
            result.status = StoreOpenResult::Status::Locked;
            result.message = "data folder " + dir.string() +
                             " is in use by another running game (close that one, or use "
                             "another data folder)";
            return result;
        }
        return unsaved("cannot lock " + lock_path.string() + ": " + std::strerror(err),
                       read_what_reads(file).rows);
    }

    Loaded l = load(file);
    if (l.problem == Problem::Unusable)
        return unsaved(why_unwritable(dir, file, l.reason), read_what_reads(file).rows);

    std::map<std::string, SettingValue, std::less<>> carried;
    std::vector<std::string> dropped;
    std::string damage;
    if (l.problem == Problem::Damaged) {
        damage = l.reason;
        Salvaged got = read_what_reads(file);
        carried = std::move(got.rows);
        dropped = std::move(got.dropped);
        std::string move_error;
        fs::path moved = move_aside(file, move_error);
        if (moved.empty())
            return unsaved("the settings store " + file.string() + " is damaged (" + damage +
                               ") and could not be moved aside (" + move_error + ")",
                           std::move(carried));
        result.moved_aside = moved;
        l = load(file);
        if (l.problem != Problem::None)
            return unsaved("the settings store " + file.string() + " was damaged (" + damage +
                               ", kept aside as " + moved.string() +
                               ") and a new one cannot be made (" + l.reason + ")",
                           std::move(carried));
    }

    db_ = l.db;
    upsert_ = l.upsert;
    file_ = file;
    dir_ = folder;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        file_dev_ = st.st_dev;
        file_ino_ = st.st_ino;
    }
    save_failing_ = false;
    unsaved_ = false;
    values_.clear();
    for (auto& [k, v] : l.rows) values_.emplace(k, Entry{std::move(v), true});
    if (!result.moved_aside.empty()) {
        // Into the new store in one commit, so it holds all of them or none.
        std::size_t saved = 0;
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
            for (auto& [k, v] : carried) saved += save(k, v) ? 1 : 0;
            if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                saved = 0;
            }
        }
        bool all = saved == carried.size();
        for (auto& [k, v] : carried) values_.insert_or_assign(k, Entry{std::move(v), all});
        log_error("settings store " + file.string() + " was damaged (" + damage +
                  "); kept it aside as " + result.moved_aside.string() + " and carried over " +
                  std::to_string(values_.size()) + " setting" + (values_.size() == 1 ? "" : "s") +
                  " that still read" +
                  (all ? "" : " (for this run only: they could not be saved)") +
                  (dropped.empty() ? std::string()
                                   : "; dropped " + std::to_string(dropped.size()) +
                                         " that did not: " + key_list(dropped)));
    }
    return result;
}

void SettingsStore::close() {
    if (upsert_) sqlite3_finalize(upsert_);
    // Closing the last connection checkpoints the WAL into the main file and
    // removes it, so a cleanly closed store is a single file.
    if (db_) sqlite3_close(db_);
    upsert_ = nullptr;
    db_ = nullptr;
    if (lock_fd_ >= 0) ::close(lock_fd_);  // releases the flock
    lock_fd_ = -1;
    file_.clear();
    file_dev_ = file_ino_ = 0;
    unsaved_ = false;
    for (auto& [k, e] : values_) e.saved = false;
}

bool SettingsStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

std::optional<SettingValue> SettingsStore::get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second.value;
}

std::int32_t SettingsStore::get_int(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    auto* v = std::get_if<std::int32_t>(&it->second.value);
    return v ? *v : 0;
}

float SettingsStore::get_float(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    auto* v = std::get_if<float>(&it->second.value);
    return v ? *v : 0;
}

std::string SettingsStore::get_string(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    auto* v = std::get_if<std::string>(&it->second.value);
    return v ? *v : std::string();
}

std::vector<std::string> SettingsStore::keys() const {
    std::vector<std::string> out;
    out.reserve(values_.size());
    for (auto& [k, e] : values_) out.push_back(k);
    return out;
}

bool SettingsStore::set_int(std::string_view key, std::int32_t value) {
    return set(key, value);
}
bool SettingsStore::set_float(std::string_view key, float value) {
    return set(key, value);
}
bool SettingsStore::set_string(std::string_view key, std::string_view value) {
    return set(key, std::string(value));
}

bool SettingsStore::set(std::string_view key, SettingValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Entry{value, false}).first;
    // Rewriting the value the file already holds would only cost an fsync (the
    // train camera writes its scrollbar on every move).
    bool ok = it->second.saved && same_value(it->second.value, value);
    if (!ok) {
        // save() may make the store again and every entry with it.
        std::string k = it->first;
        ok = save(k, value);
        it = values_.find(k);
    }
    Entry& e = it->second;
    e.value = std::move(value);
    e.saved = ok && db_ != nullptr;
    // The event tells of a saved write; a failed save has its own log line.
    if (ok) saved(it->first, e.value);
    return ok;
}

void SettingsStore::saved(const std::string& key, const SettingValue& value) {
    if (!flusher_ || !db_) {
        emit(key, value);
        return;
    }
    unflushed_.emplace_back(key, value);
    if (flushing_)
        flush_again_ = true;  // this write came after the running flush took its copy
    else
        start_flush();
}

void SettingsStore::start_flush() {
    flushing_ = true;
    flush_again_ = false;
    std::size_t covered = unflushed_.size();
    std::weak_ptr<char> alive = alive_;
    flusher_([this, alive, covered](bool ok) {
        if (!alive.expired()) flushed(ok, covered);
    });
}

void SettingsStore::flushed(bool ok, std::size_t covered) {
    flushing_ = false;
    if (ok) {
        covered = std::min(covered, unflushed_.size());
        std::vector<std::pair<std::string, SettingValue>> done(unflushed_.begin(),
                                                               unflushed_.begin() + covered);
        unflushed_.erase(unflushed_.begin(), unflushed_.begin() + covered);
        flush_failing_ = false;
        for (auto& [k, v] : done) emit(k, v);
    } else if (!flush_failing_) {
        // The writes stay waiting: the next write's flush may yet save them.
        log_error("settings store " + file_.string() +
                  ": the browser did not keep the last writes; trying again at the next one");
        flush_failing_ = true;
    }
    if (ok && (flush_again_ || !unflushed_.empty())) start_flush();
}

bool SettingsStore::set_from_text(std::string_view key, std::string_view text) {
    const char* b = text.data();
    const char* end = b + text.size();
    std::int32_t i = 0;
    if (auto r = std::from_chars(b, end, i); r.ec == std::errc() && r.ptr == end && b != end)
        return set_int(key, i);
    float f = 0;
    if (auto r = zd::from_chars(b, end, f);
        r.ec == std::errc() && r.ptr == end && b != end && std::isfinite(f))
        return set_float(key, f);
    return set_string(key, text);
}

int SettingsStore::write_row(const std::string& key, const SettingValue& value) {
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_int64 sum;
    if (auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(upsert_, 2, *i);
        sum = value_sum(key, SQLITE_INTEGER, *i, 0, {});
    } else if (auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(upsert_, 2, *f);
        sum = value_sum(key, SQLITE_FLOAT, 0, static_cast<double>(*f), {});
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        sum = value_sum(key, SQLITE_TEXT, 0, 0, s);
    }
    sqlite3_bind_int64(upsert_, 3, sum);
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    return rc;
}

bool SettingsStore::save(const std::string& key, const SettingValue& value) {
    // Memory only: by design (no folder) that is where values live; after a
    // failed open, open() has said once that nothing is saved this run.
    if (!db_) return !unsaved_;
    // A commit into a file nobody will open again would be a write lost
    // without a word.
    if (!still_in_place() && !recover("the settings store " + file_.string() + " went away"))
        return false;
    int rc = write_row(key, value);
    // A write that fails may be the first sign (an unmounted folder).
    if (rc != SQLITE_DONE && !still_in_place() &&
        recover("the settings store " + file_.string() + " went away"))
        rc = write_row(key, value);
    if (rc == SQLITE_DONE) {
        save_failing_ = false;
        return true;
    }
    if (!save_failing_)
        log_error("settings store " + file_.string() + ": could not save \"" + key +
                  "\": " + sqlite3_errmsg(db_) + "; the value is kept for this run only");
    save_failing_ = true;
    return false;
}

bool SettingsStore::still_in_place() const {
    struct stat st {};
    return ::stat(file_.c_str(), &st) == 0 && st.st_dev == file_dev_ && st.st_ino == file_ino_;
}

bool SettingsStore::recover(const std::string& what_happened) {
    // The old connection must not fold its journal into, or delete, whatever
    // now lies under the file's name.
    if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    std::map<std::string, Entry, std::less<>> held = std::move(values_);
    values_.clear();
    std::filesystem::path dir = dir_;
    std::string file = file_.string();
    lost_ = what_happened;
    StoreOpenResult r = open(dir);
    lost_.clear();
    if (r.status == StoreOpenResult::Status::Locked) {
        close();
        log_error("progress can't be saved: " + what_happened + ", and " + r.message +
                  "; playing on with what this game holds");
    }
    bool saved = false;
    if (r.ok()) {
        // Everything held goes back in one commit: the file holds all of it or none.
        std::size_t written = 0, wanted = 0;
        if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK) {
            for (auto& [k, e] : held) {
                auto it = values_.find(k);
                if (it != values_.end() && same_value(it->second.value, e.value)) continue;
                ++wanted;
                written += write_row(k, e.value) == SQLITE_DONE ? 1 : 0;
            }
            saved = written == wanted &&
                    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (!saved) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (saved) {
            log_info(what_happened + "; made it again and saved the " +
                     std::to_string(held.size()) + " setting" + (held.size() == 1 ? "" : "s") +
                     " this game holds");
        } else {
            std::string why = sqlite3_errmsg(db_);
            close();
            log_error("progress can't be saved: " + what_happened + ", and a new store at " + file +
                      " cannot be written (" + why + "); playing on with what this game holds");
        }
    }
    // What this run has set stays the truth, whatever the new file held.
    for (auto& [k, e] : held) {
        e.saved = saved;
        values_.insert_or_assign(k, std::move(e));
    }
    if (!saved) {
        for (auto& [k, e] : values_) e.saved = false;
        unsaved_ = true;  // said once; no later write is saved or told as saved
    }
    return saved;
}

void SettingsStore::emit(std::string_view key, const SettingValue& value) {
    if (!trace_ || !trace_->enabled()) return;
    nlohmann::json v;
    std::visit([&](auto& x) { v = x; }, value);
    trace_->emit("store", {{"key", std::string(key)}, {"value", std::move(v)}});
}

}  // namespace zd
