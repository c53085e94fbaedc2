#pragma once
// The settings store: the game's persistent key-value pairs of 32-bit ints,
// floats and strings, kept in one SQLite file inside the data folder.
//
// Every write is committed to disk before it returns. A store file SQLite finds
// damaged (or that is not ours) is renamed aside, never deleted, and every key
// that still reads from it is carried into a new store. A file that merely
// cannot be used now (read-only, out of file handles, busy) is left as it is:
// the game plays on with what it could read, in memory, and says that progress
// can't be saved. One running game owns a data folder at a time.
//
// A store file or folder that goes away while the game runs (removed, renamed,
// replaced, unmounted) is noticed at the next write, made again and given
// every value the store holds; where it cannot be, the game says once that
// progress can't be saved. A `store` event always means the write was saved.
//
// A store that was never opened holds its values in memory, so tests and tools
// can use it without a folder.
//
// Where the file lives on storage that keeps a write only once it is flushed
// (the browser's IndexedDB behind its in-memory files), the store asks for a
// flush after every saved write and emits the write's `store` event when that
// flush has finished, so the event still means saved.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/world.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zd {

class Trace;

using SettingValue = std::variant<std::int32_t, float, std::string>;

// Writes back what the store committed; calls done(ok) once that is over, at
// once or in a later frame. One flush is asked for at a time.
using StoreFlusher = std::function<void(std::function<void(bool ok)> done)>;

struct StoreOpenResult {
    enum class Status {
        Ok,
        Locked,  // another running game holds the data folder
        Failed,  // the folder or the file cannot be used now: values are held in memory
                 // and no write is saved this run; message says why (and was logged)
    };
    Status status = Status::Ok;
    std::string message;                // one line for the user; empty when Ok
    std::filesystem::path moved_aside;  // where an unreadable store file went, if one did

    bool ok() const { return status == Status::Ok; }
    explicit operator bool() const { return ok(); }
};

class SettingsStore : public Service {
  public:
    static constexpr const char* kFileName = "settings.db";
    static constexpr const char* kLockName = "settings.lock";

    SettingsStore() = default;
    explicit SettingsStore(Trace* trace) : trace_(trace) {}
    // Writes go to this world's event stream.
    explicit SettingsStore(World& world) : trace_(&world.trace()) {}
    ~SettingsStore() override;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Opens folder/settings.db (creating both as needed) and loads it,
    // replacing the values held so far. Locks the folder until close(). Every
    // outcome but Ok and Locked has logged one line.
    [[nodiscard]] StoreOpenResult open(const std::filesystem::path& folder);
    // Back to memory only; the values stay readable. Releases the folder.
    void close();
    bool is_open() const { return db_ != nullptr; }
    // The store file; empty while memory only.
    const std::filesystem::path& file() const { return file_; }

    // Where `store` {key, value} events go on each saved write; nullptr for none.
    void set_trace(Trace* trace) { trace_ = trace; }
    // Storage that needs flushing (see the top). open() sets the platform's
    // own; empty: a committed write is saved.
    void set_flusher(StoreFlusher flusher) { flusher_ = std::move(flusher); }
    // Writes whose flush has not finished yet (their events wait for it).
    std::size_t unflushed() const { return unflushed_.size(); }

    bool has(std::string_view key) const;
    // Typed reads: an absent key, or one holding another type, reads 0 / "".
    std::int32_t get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    std::optional<SettingValue> get(std::string_view key) const;
    std::vector<std::string> keys() const;  // sorted

    // Each write replaces the key's value and type. The new value is readable
    // at once even if saving fails; false means it could not be saved (logged,
    // and no `store` event).
    bool set_int(std::string_view key, std::int32_t value);
    bool set_float(std::string_view key, float value);
    bool set_string(std::string_view key, std::string_view value);
    bool set(std::string_view key, SettingValue value);
    // A value typed as text (the script's `store KEY VALUE`): an integer that
    // fits 32 bits is written as an int, another finite number as a float,
    // anything else as a string.
    bool set_from_text(std::string_view key, std::string_view text);

  private:
    struct Entry {
        SettingValue value;
        bool saved = false;  // the file holds exactly this value
    };

    bool save(const std::string& key, const SettingValue& value);
    int write_row(const std::string& key, const SettingValue& value);
    // The file SQLite has open is still the one under our name: neither it
    // nor its folder was removed, renamed away or replaced. One stat.
    bool still_in_place() const;
    // The folder or file went away: make them again and write back every
    // value held, or say once that progress can't be saved. True when the
    // store is usable again.
    bool recover(const std::string& what_happened);
    void emit(std::string_view key, const SettingValue& value);
    // A write committed: told at once, or once flushed.
    void saved(const std::string& key, const SettingValue& value);
    void start_flush();
    void flushed(bool ok, std::size_t covered);

    Trace* trace_ = nullptr;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    int lock_fd_ = -1;
    std::filesystem::path file_;
    std::filesystem::path dir_;                  // the folder open() was given, kept for recover()
    std::uint64_t file_dev_ = 0, file_ino_ = 0;  // of file_ when it was opened
    std::string lost_;  // set while recover() reopens: what happened, for open()'s message
    std::map<std::string, Entry, std::less<>> values_;
    bool save_failing_ = false;  // log a run of failed saves once, not per write
    bool unsaved_ = false;       // open() failed: values are in memory and no write is saved
    StoreFlusher flusher_;
    std::vector<std::pair<std::string, SettingValue>> unflushed_;  // oldest first
    bool flushing_ = false, flush_again_ = false, flush_failing_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();  // a late flush's callback checks it
};

}  // namespace zd
