#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <set>
#include <system_error>

#include "engine/trace/log.h"
#include "engine/trace/trace.h"

namespace zd {
namespace {

// Marks a file as ours, so that another program's database that happens to sit
// under our name is treated as unreadable instead of being written into.
constexpr int kApplicationId = 0x5A445354;

constexpr const char* kCreateSchema =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// Preparing this also proves the schema: it fails unless `key` is unique.
constexpr const char* kUpsert =
    "INSERT INTO settings(key, value) VALUES(?1, ?2) "
    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";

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
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(st, col))) : std::string();
}

bool read_rows(Loaded& l) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(l.db, "SELECT key, value FROM settings", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        fail(l, Problem::Damaged, std::string("unexpected layout: ") + sqlite3_errmsg(l.db));
        return false;
    }
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
        std::string key = column_text(st, 0);
        if (auto v = column_value(st, 1))
            l.rows[key] = std::move(*v);
        else
            // Only another program writes blobs or nulls; the key reads absent
            // until the game writes it again.
            log_warning("settings store: ignoring key \"" + key + "\" with a value of no known type");
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        fail_rc(l, rc);
        return false;
    }
    return true;
}

// Every key that still reads from a damaged (or unwritable) store file, read
// without writing anything to it. Whole scans only: a lookup by key compares
// its way down the tree and fails on any damaged row it passes. Keys are
// listed from both ends, so that a bad page loses only the keys on it; the rows
// are then read in key order, and a row whose value fails is skipped by name
// and the scan begun again, so that a bad overflow page loses only its value.
// Files that are not ours give nothing.
std::map<std::string, SettingValue, std::less<>> salvage(sqlite3* db) {
    std::map<std::string, SettingValue, std::less<>> out;
    sqlite3_stmt* st = nullptr;
    bool ours = sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == kApplicationId;
    sqlite3_finalize(st);
    if (!ours) return out;

    std::set<std::string> keys;
    for (const char* sql : {"SELECT key FROM settings ORDER BY key",
                            "SELECT key FROM settings ORDER BY key DESC"}) {
        st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                if (sqlite3_column_type(st, 0) != SQLITE_NULL) keys.insert(column_text(st, 0));
        sqlite3_finalize(st);
    }
    // The skip list lives in the connection's own temporary database, so the
    // file is never written.
    if (sqlite3_exec(db, "CREATE TEMP TABLE skip(k TEXT PRIMARY KEY)", nullptr, nullptr,
                     nullptr) != SQLITE_OK)
        return out;
    sqlite3_stmt* skip = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO temp.skip VALUES(?1)", -1, &skip, nullptr);
    for (bool descending : {false, true}) {
        const char* sql =
            descending
                ? "SELECT key, value FROM settings WHERE +key NOT IN temp.skip ORDER BY key DESC"
                : "SELECT key, value FROM settings WHERE +key NOT IN temp.skip ORDER BY key";
        for (std::size_t attempt = 0; attempt <= keys.size(); ++attempt) {
            st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) break;
            std::optional<std::string> last;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (sqlite3_column_type(st, 0) == SQLITE_NULL) continue;
                last = column_text(st, 0);
                if (auto v = column_value(st, 1)) out.emplace(*last, std::move(*v));
            }
            sqlite3_finalize(st);
            if (rc == SQLITE_DONE) return out;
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
            sqlite3_bind_text(skip, 1, bad->data(), static_cast<int>(bad->size()), SQLITE_TRANSIENT);
            sqlite3_step(skip);
        }
    }
    sqlite3_finalize(skip);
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
std::map<std::string, SettingValue, std::less<>> read_what_reads(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return {};
    for (bool immutable : {false, true}) {
        sqlite3* db = nullptr;
        std::string name = immutable ? file_uri(file) + "?immutable=1" : file.string();
        int flags = immutable ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
        bool readable = sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK;
        if (readable) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            readable =
                sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) ==
                    SQLITE_OK &&
                sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) ==
                    SQLITE_OK;
        }
        std::map<std::string, SettingValue, std::less<>> rows;
        if (readable) rows = salvage(db);
        sqlite3_close(db);
        if (readable) return rows;
    }
    return {};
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

    // The game plays on with what it could read, in memory; nothing is moved
    // or deleted, so the next start finds the file as it was.
    auto unsaved = [&](std::string why, std::map<std::string, SettingValue, std::less<>> rows) {
        close();
        values_.clear();
        for (auto& [k, v] : rows) values_.emplace(k, Entry{std::move(v), false});
        unsaved_ = true;
        result.status = StoreOpenResult::Status::Failed;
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
        std::string why = err == EACCES || err == EROFS || err == EPERM
                              ? "the data folder " + dir.string() + " is read-only"
                              : "cannot create lock file " + lock_path.string() + ": " +
                                    std::strerror(err);
        return unsaved(why, read_what_reads(file));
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
                       read_what_reads(file));
    }

    Loaded l = load(file);
    if (l.problem == Problem::Unusable)
        return unsaved(why_unwritable(dir, file, l.reason), read_what_reads(file));

    std::map<std::string, SettingValue, std::less<>> carried;
    std::string damage;
    if (l.problem == Problem::Damaged) {
        damage = l.reason;
        carried = read_what_reads(file);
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
                  " that still read" + (all ? "" : " (for this run only: they could not be saved)"));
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
    Entry& e = it->second;
    // Rewriting the value the file already holds would only cost an fsync (the
    // train camera writes its scrollbar on every move).
    bool ok = (e.saved && same_value(e.value, value)) || save(it->first, value);
    e.value = std::move(value);
    e.saved = ok && db_ != nullptr;
    // The event tells of a saved write; a failed save has its own log line.
    if (ok) emit(it->first, e.value);
    return ok;
}

bool SettingsStore::set_from_text(std::string_view key, std::string_view text) {
    const char* b = text.data();
    const char* end = b + text.size();
    std::int32_t i = 0;
    if (auto r = std::from_chars(b, end, i); r.ec == std::errc() && r.ptr == end && b != end)
        return set_int(key, i);
    float f = 0;
    if (auto r = std::from_chars(b, end, f);
        r.ec == std::errc() && r.ptr == end && b != end && std::isfinite(f))
        return set_float(key, f);
    return set_string(key, text);
}

bool SettingsStore::save(const std::string& key, const SettingValue& value) {
    // Memory only: by design (no folder) that is where values live; after a
    // failed open, open() has said once that nothing is saved this run.
    if (!db_) return !unsaved_;
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (auto* i = std::get_if<std::int32_t>(&value))
        sqlite3_bind_int(upsert_, 2, *i);
    else if (auto* f = std::get_if<float>(&value))
        sqlite3_bind_double(upsert_, 2, *f);
    else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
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

void SettingsStore::emit(std::string_view key, const SettingValue& value) {
    if (!trace_ || !trace_->enabled()) return;
    nlohmann::json v;
    std::visit([&](auto& x) { v = x; }, value);
    trace_->emit("store", {{"key", std::string(key)}, {"value", std::move(v)}});
}

}  // namespace zd
