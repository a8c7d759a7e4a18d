#pragma once
// The key-value preference store: ints, floats and strings kept in an SQLite database
// ("prefs.sqlite" in the data folder).
//
// A second process (the `tug prefs` command) may read and change values while the game runs:
// every read first asks the database whether another connection changed it, and reloads when it
// did. The database keeps a rollback journal beside it only while a write is under way, so it
// needs no shared-memory file: it opens on a read-only folder (read-only, from then on) and fits
// a disk of a few tens of kilobytes.
//
// Writes never hold up a frame. A change is written at once when the database lets it within a
// few milliseconds; when it is locked by another process, read-only or full, the change waits in
// memory (every read sees it) and is written on a later frame (RetryWaitingWrites, called once
// per frame) or when the store closes, which waits at most two seconds for a lock and then logs
// what it could not write.
//
// A database that is not a database or is damaged is moved aside to "<file>.bad" (never deleted)
// and a fresh store is started, with one error line naming the file. A store that cannot be
// opened at all reads as empty, and every write to it fails with one error line.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tug {

class PreferenceStore {
  public:
    enum class ValueType { Int, Float, String };

    struct Entry {
        std::string key;
        ValueType type = ValueType::Int;
        std::string value;  ///< the value as text (floats in their shortest exact form)
    };

    /// Seen after every accepted change; `value` is empty for a deletion.
    struct Change {
        std::string key;
        bool deleted = false;
        ValueType type = ValueType::Int;
        std::string value;
    };

    static constexpr const char* kFileName = "prefs.sqlite";
    /// How long a read or write on the main thread waits for another process's lock.
    static constexpr int kFrameWaitMs = 3;
    /// How long opening waits for a lock (before the first frame).
    static constexpr int kOpenWaitMs = 2000;
    /// How long closing waits for a lock before it gives up on the waiting changes.
    static constexpr int kCloseWaitMs = 2000;
    /// Frames between two tries of a store that refused a write for another reason than a lock
    /// (read-only, full, failing disk).
    static constexpr int kRefusedRetryFrames = 60;

    /// Opens (creating when missing) the store at `path`; the folder must exist. An empty path
    /// makes a closed store without logging (the caller has reported why).
    /// Main thread only, like the rest of the engine.
    explicit PreferenceStore(std::string path);
    /// Writes the waiting changes, waiting at most kCloseWaitMs for a lock.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// False when no database could be opened (reads give defaults, writes fail).
    bool IsOpen() const { return connection_ != nullptr; }
    /// True when the database could only be opened for reading (changes wait in memory).
    bool IsReadOnly() const;
    const std::string& path() const { return path_; }
    /// How long each read or write waits for another process's lock (kFrameWaitMs).
    void SetBusyTimeout(int milliseconds);

    bool HasKey(const std::string& key) const;
    /// The stored int, or `defaultValue` when the key is absent or holds another type.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    /// The stored float, or `defaultValue` when the key is absent or holds another type.
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
    /// The stored string, or `defaultValue` when the key is absent or holds another type.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    /// The stored type of `key`; false when it is absent.
    bool GetType(const std::string& key, ValueType& type) const;

    /// Stores the value (replacing a value of any type): written at once, or kept waiting when
    /// the database cannot take it now. False, with one error line, only when the value is
    /// refused (closed store, a float that is not finite).
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    /// Removes `key` (absent keys are fine). False only when the store is closed.
    bool DeleteKey(const std::string& key);
    /// Removes every key there is now. False only when the store is closed.
    bool DeleteAll();
    /// Tries to write the waiting changes now; true when none is left waiting.
    bool Save();

    /// Tries the waiting changes again without waiting for a lock; call once per frame. A store
    /// that refused them for another reason than a lock is tried every kRefusedRetryFrames calls.
    void RetryWaitingWrites();
    /// Tries to write the waiting changes, waiting at most `waitMs` for a lock; true when none
    /// is left waiting.
    bool Flush(int waitMs);
    /// The number of keys whose change is not yet written.
    std::size_t waitingCount() const { return waiting_.size(); }
    /// Why the last write failed ("database is locked", "attempt to write a readonly database");
    /// empty after a write that worked.
    const std::string& writeError() const { return writeError_; }
    /// Drops the waiting changes without writing them (a command that reports its own failure).
    void ForgetWaitingWrites();

    /// Every key with its type and value, sorted by key.
    std::vector<Entry> Keys() const;

    /// Observers see every accepted change (the trace uses this). Returns an id for removal.
    int AddObserver(std::function<void(const Change&)> observer);
    void RemoveObserver(int id);

    static const char* TypeName(ValueType type);  ///< "int", "float", "string"
    /// Shortest text that reads back as the same float ("0.1", "3", "1e+20").
    static std::string FloatText(float value);

  private:
    struct Connection;
    /// One row as the database holds it (the type column may be anything an outside edit put
    /// there, so it is kept as text).
    struct Row {
        std::string type;
        int columnType = 0;
        std::int64_t integer = 0;
        double real = 0.0;
        std::string text;
    };

    bool Open();
    /// A connection with its rows read, or null with `error` (and whether the file is damaged).
    std::unique_ptr<Connection> Connect(std::string& error, bool& damaged) const;
    /// Moves aside whatever sits at the path when it is no store file: not a regular file (a
    /// pipe, a device, a folder, a dangling link) or far too large. One error line says so.
    void KeepAsideIfNotAStore() const;
    void Adopt(std::unique_ptr<Connection> connection);
    /// Reads the rows again when another connection changed the database.
    void Refresh() const;
    void NoteReadFailure(int code) const;
    /// The row `key` reads as: the waiting change, else the stored row; null when absent.
    const Row* Find(const std::string& key) const;
    bool Accept(const std::string& key, std::optional<Row> row, const Change& change);
    bool RefuseClosed(const std::string& what) const;
    bool WriteWaiting(int waitMs);
    /// Replaces a read-only connection by a writable one; false with `why` when it cannot.
    bool ReopenForWriting(std::string& why);
    void NoteWriteFailure(const std::string& why, bool locked);
    /// The waiting changes as "key = value, key removed", values cut after `longestValue` bytes.
    std::string WaitingSummary(std::size_t longestValue) const;
    void Notify(const Change& change);

    std::string path_;
    std::unique_ptr<Connection> connection_;
    int busyTimeoutMs_ = kFrameWaitMs;

    // The rows as last read, and the database's change counter at that read.
    mutable std::map<std::string, Row> rows_;
    mutable std::int64_t dataVersion_ = 0;
    /// A read found the database locked: reads use the rows as they are until the next frame.
    mutable bool readBlocked_ = false;
    mutable std::string readError_;

    // Changes not yet written, by key: nullopt removes the key.
    std::map<std::string, std::optional<Row>> waiting_;
    bool writeBlocked_ = false;  ///< a write failed: the next try is the next frame's
    int framesToNextTry_ = 0;
    std::string writeError_;
    std::string reportedError_;  ///< the failure last logged, so each is logged once

    std::vector<std::pair<int, std::function<void(const Change&)>>> observers_;
    int nextObserver_ = 1;
};

/// The preference store of the running process, with static functions.
/// Bind a store to use it (tests bind one in a temporary folder); when none is bound, the first
/// use opens "prefs.sqlite" in the data folder.
class PlayerPrefs {
  public:
    /// Uses `store` (not owned) from now on; nullptr unbinds. Either way a default store opened
    /// earlier is closed, so a later use without a bound store opens it again from the data
    /// folder.
    static void Bind(PreferenceStore* store);
    /// The bound store, opening the default one when none is bound.
    static PreferenceStore& Store();
    /// The per-frame retry of the store in use; opens nothing.
    static void RetryWaitingWrites();

    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static int GetInt(const std::string& key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(const std::string& key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return Store().GetString(key, defaultValue);
    }
    static bool SetInt(const std::string& key, int value) { return Store().SetInt(key, value); }
    static bool SetFloat(const std::string& key, float value) {
        return Store().SetFloat(key, value);
    }
    static bool SetString(const std::string& key, const std::string& value) {
        return Store().SetString(key, value);
    }
    static bool DeleteKey(const std::string& key) { return Store().DeleteKey(key); }
    static bool DeleteAll() { return Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

}  // namespace tug
