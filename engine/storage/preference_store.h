#pragma once
// The key-value preference store: ints, floats and strings kept in an SQLite database
// ("prefs.sqlite" in the data folder), written through at once.
//
// Every Set and Delete is its own committed statement and every Get reads the database, so a
// second process (the `tug prefs` command) can read and change values while the game runs; the
// database uses write-ahead logging and waits for a busy lock instead of failing at once.
// A database that is not a database or is damaged is moved aside to "<file>.bad" (never deleted)
// and a fresh store is started, with one error line naming the file. A store that cannot be
// opened at all reads as empty, and every write to it fails with one error line.
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tug {

class PreferenceStore {
  public:
    enum class ValueType { Int, Float, String };

    struct Entry {
        std::string key;
        ValueType type = ValueType::Int;
        std::string value;  ///< the value as text (floats in their shortest exact form)
    };

    /// Seen after every successful change; `value` is empty for a deletion.
    struct Change {
        std::string key;
        bool deleted = false;
        ValueType type = ValueType::Int;
        std::string value;
    };

    static constexpr const char* kFileName = "prefs.sqlite";

    /// Opens (creating when missing) the store at `path`; the folder must exist. An empty path
    /// makes a closed store without logging (the caller has reported why).
    /// Main thread only, like the rest of the engine.
    explicit PreferenceStore(std::string path);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// False when no database could be opened (reads give defaults, writes fail).
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    /// How long a read or write waits for another process's lock before failing (5000 ms).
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

    /// Store and commit at once (replacing a value of any type). False, with one error line,
    /// when the value could not be stored.
    bool SetInt(const std::string& key, int value);
    bool SetFloat(const std::string& key, float value);
    bool SetString(const std::string& key, const std::string& value);
    /// Removes `key` (absent keys are fine). False only when the database refused.
    bool DeleteKey(const std::string& key);
    /// Removes every key. False only when the database refused.
    bool DeleteAll();
    /// Every change is already committed; kept for the common vocabulary. False when closed.
    bool Save();

    /// Every key with its type and value, sorted by key.
    std::vector<Entry> Keys() const;

    /// Observers see every committed change (the trace uses this). Returns an id for removal.
    int AddObserver(std::function<void(const Change&)> observer);
    void RemoveObserver(int id);

    static const char* TypeName(ValueType type);  ///< "int", "float", "string"
    /// Shortest text that reads back as the same float ("0.1", "3", "1e+20").
    static std::string FloatText(float value);

  private:
    struct Statements;

    bool Open();
    bool OpenDatabase(std::string& error, bool& damaged);
    void CloseDatabase();
    void MoveAside();
    bool Upsert(const std::string& key, ValueType type, const Change& change,
                const std::function<int(sqlite3_stmt*)>& bindValue);
    void Notify(const Change& change);
    /// Runs the lookup statement for `key`; true with the row ready when the key exists.
    bool Lookup(const std::string& key) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> statements_;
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
