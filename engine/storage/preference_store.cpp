/*
 * Keeps typed key and value pairs in a SQLite table and offers them through one store for the
 * whole process. Opening examines the file before changing it; a damaged one is set aside together
 * with its write-ahead log, and an empty store takes its place. Reads run a shared prepared
 * statement and fall back to the caller's default, while successful changes are passed on to the
 * trace and the observers. A store that failed to open has no connection, and the methods test for
 * that before they use a statement. PlayerPrefs hands out the bound store or builds a default one
 * in the data folder on first use.
 */
#include "engine/storage/preference_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/storage/data_folder.h"

namespace tug {

namespace {

// How long SQLite keeps retrying a lock held by another connection before the call fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// `value` has no declared type, so SQLite keeps each value in the form it was bound: the string
// "12" stays text and does not become a number. The getters rely on this when they test the column
// type.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'float', 'string')),"
    " value NOT NULL)";

// An extended code keeps its primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT. Other
// failures, such as a locked file, must not count as damage, because damage makes Open move the
// file away.
bool IsDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// The first line of an integrity report that names a problem.
std::string FirstProblem(const std::string& report) {
    // Lines starting with "***" are headings and are skipped. If nothing else is found, the whole
    // report is returned, so the message is not left without a reason.
    std::size_t start = 0;
    while (start < report.size()) {
        std::size_t end = report.find('\n', start);
        if (end == std::string::npos) end = report.size();
        const std::string line = report.substr(start, end - start);
        if (!line.empty() && line.rfind("***", 0) != 0) return line;
        start = end + 1;
    }
    return report;
}

// False also covers a failed query, so it does not prove that the table is absent.
bool HasTable(sqlite3* db, const char* name) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1,
                           &statement, nullptr) != SQLITE_OK) {
        return false;
    }
    sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

// Errs towards "exists": a dangling link or an error other than ENOENT counts as taken. The caller
// is choosing a rename target, and rename would replace a file already there.
bool FileExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// The text is fetched before its length because fetching may convert the value, and the byte count
// must be that of the converted text. Using the count keeps embedded zero bytes.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// An unknown name returns false and leaves `type` as it was.
bool ParseType(const std::string& name, PreferenceStore::ValueType& type) {
    if (name == "int") {
        type = PreferenceStore::ValueType::Int;
    } else if (name == "float") {
        type = PreferenceStore::ValueType::Float;
    } else if (name == "string") {
        type = PreferenceStore::ValueType::String;
    } else {
        return false;
    }
    return true;
}

// The explicit length keeps embedded zero bytes, and SQLITE_TRANSIENT makes SQLite take its own
// copy, so `text` need not outlive the call.
int BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
}

/// Resets a statement when the scope ends, so it can run again.
class ResetOnExit {
  public:
    explicit ResetOnExit(sqlite3_stmt* statement) : statement_(statement) {}
    // A statement left standing on a row keeps its read transaction open. Created before the step,
    // this object covers every return path, and a returned value is built before the reset
    // invalidates the row's text.
    ~ResetOnExit() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

  private:
    sqlite3_stmt* statement_;
};

}  // namespace

struct PreferenceStore::Statements {
    sqlite3_stmt* lookup = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;
    sqlite3_stmt* list = nullptr;

    // Finalizing null does nothing, so a set that was only partly prepared can be destroyed too.
    ~Statements() {
        for (sqlite3_stmt* statement : {lookup, upsert, remove, removeAll, list}) {
            sqlite3_finalize(statement);
        }
    }
};

// A failed open is not reported here; the object still exists, with reads giving defaults and
// writes returning false.
PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    Open();
}

PreferenceStore::~PreferenceStore() {
    CloseDatabase();
}

bool PreferenceStore::Open() {
    // An empty path is a store that keeps nothing; whoever made it has said why.
    if (path_.empty()) return false;
    // SQLite drops a write-ahead log it cannot match to its database when the connection
    // closes; a second name for the log keeps it in case the database turns out damaged.
    const std::string wal = path_ + "-wal";
    const std::string walKept = path_ + "-wal.kept";
    // link does not replace an existing name, so a leftover from an earlier run would make it
    // fail.
    unlink(walKept.c_str());
    // Fails in the ordinary case where there is no log; `walLinked` then sends the later steps
    // down the other path.
    const bool walLinked = link(wal.c_str(), walKept.c_str()) == 0;

    std::string error;
    bool damaged = false;
    const bool opened = OpenDatabase(error, damaged);
    // The second name is needed only when the file is about to be set aside.
    if (opened || !damaged) {
        if (walLinked) unlink(walKept.c_str());
    }
    if (opened) return true;
    // Closed before any renaming, so no connection is still working on the file when it moves. It
    // also frees the handle a failed open can leave behind.
    CloseDatabase();
    // A locked or unreadable file may hold good data, so it stays where it is.
    if (!damaged) {
        Log::Errorf("cannot open preference store {}: {}", path_, error);
        return false;
    }

    // Damaged: keep the old file for inspection and carry on with an empty store.
    std::string aside = path_ + ".bad";
    // The log name is tested as well, since moving the log there would overwrite an older one.
    // With ".bad" taken the next tries are ".bad.2" and ".bad.3".
    for (int n = 2; FileExists(aside) || FileExists(aside + "-wal"); ++n) {
        aside = path_ + ".bad." + std::to_string(n);
    }
    // The database moves first: if that fails, the log has not been separated from it.
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
        // Saved before unlink can change errno.
        const int renameError = errno;
        if (walLinked) unlink(walKept.c_str());
        Log::Errorf("preference store {} is damaged ({}) and cannot be moved to {}: {}", path_,
                    error, aside, std::strerror(renameError));
        return false;
    }
    // The log belongs to the damaged file and goes with it (under the name SQLite looks for,
    // so the set-aside file opens with its log); it must never be replayed into the fresh one.
    // The shared-memory index holds nothing of its own and is rebuilt.
    if (walLinked) {
        std::rename(walKept.c_str(), (aside + "-wal").c_str());
        // The original name is still a link to the same log, so it has to go before the fresh
        // database is opened under this path.
        unlink(wal.c_str());
    } else {
        std::rename(wal.c_str(), (aside + "-wal").c_str());
    }
    std::remove((path_ + "-shm").c_str());

    std::string freshError;
    // One retry only: `damaged` is written again here but no longer looked at, so a second failure
    // cannot start another round of renaming.
    if (!OpenDatabase(freshError, damaged)) {
        CloseDatabase();
        Log::Errorf(
            "preference store {} is damaged ({}); moved it to {} but cannot start a "
            "fresh one: {}",
            path_, error, aside, freshError);
        return false;
    }
    Log::Errorf("preference store {} is damaged ({}); moved it to {} and started a fresh store",
                path_, error, aside);
    return true;
}

// Goes from reading to writing: integrity check, table layout, then journal mode, schema and
// statements. On failure the connection may still be open, and Open closes it; `damaged` tells
// Open whether to set the file aside.
bool PreferenceStore::OpenDatabase(std::string& error, bool& damaged) {
    damaged = false;
    const int opened =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails, and its message says more.
        // Without a handle only the general text for the code is available.
        error = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        damaged = IsDamage(opened);
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    auto fail = [&](int code) {
        error = sqlite3_errmsg(db_);
        damaged = IsDamage(code);
        return false;
    };

    // Only read until the file is known to be ours: a file set aside must keep its bytes.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    // Copied now, because finalizing the statement frees the row's text.
    const std::string verdict = rc == SQLITE_ROW ? ColumnText(check, 0) : std::string();
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        error = "integrity check: " + FirstProblem(verdict);
        damaged = true;
        return false;
    }

    sqlite3_stmt* layout = nullptr;
    // Preparing the query is enough to prove that the table and its three columns exist; it is
    // never run.
    rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &layout, nullptr);
    // After a failed prepare the pointer is null and this does nothing, so the message read below
    // is still the one from the prepare.
    sqlite3_finalize(layout);
    if (rc != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db_);
        // If the table is simply absent, as in a new file, control falls through and the schema
        // below creates it.
        if (HasTable(db_, "prefs")) {
            // A "prefs" table of another shape is not ours to change.
            error = "unexpected table layout: " + why;
            damaged = true;
            return false;
        }
    }

    // Write-ahead logging lets a second process read and write while the game holds the store.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);

    // The statements can be prepared only now, since preparing them needs the table to exist. Each
    // pair below points at a field, so the loop fills the struct in place.
    statements_ = std::make_unique<Statements>();
    const std::pair<sqlite3_stmt**, const char*> sql[] = {
        {&statements_->lookup, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&statements_->upsert,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&statements_->remove, "DELETE FROM prefs WHERE key = ?1"},
        {&statements_->removeAll, "DELETE FROM prefs"},
        {&statements_->list, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const auto& [statement, text] : sql) {
        rc = sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    return true;
}

// Statements go first, because sqlite3_close_v2 keeps a connection alive until its last statement
// is finalized. A second call finds both already empty and does nothing.
void PreferenceStore::CloseDatabase() {
    statements_.reset();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void PreferenceStore::SetBusyTimeout(int milliseconds) {
    if (db_ != nullptr) sqlite3_busy_timeout(db_, milliseconds);
}

// Leaves the statement on the row it found, so the caller can read column 0 (type) and column 1
// (value). The caller must therefore hold a ResetOnExit before calling. A missing key and a failed
// read both return false, but only the failure is logged.
bool PreferenceStore::Lookup(const std::string& key) const {
    if (db_ == nullptr) return false;
    sqlite3_stmt* statement = statements_->lookup;
    BindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        Log::Errorf("cannot read preference {} from {}: {}", key, path_, sqlite3_errmsg(db_));
    }
    return false;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    if (db_ == nullptr) return false;
    ResetOnExit reset(statements_->lookup);
    return Lookup(key);
}

// Also false when the stored type name is not a known one.
bool PreferenceStore::GetType(const std::string& key, ValueType& type) const {
    if (db_ == nullptr) return false;
    ResetOnExit reset(statements_->lookup);
    if (!Lookup(key)) return false;
    return ParseType(ColumnText(statements_->lookup, 0), type);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    if (db_ == nullptr) return defaultValue;
    sqlite3_stmt* statement = statements_->lookup;
    ResetOnExit reset(statement);
    // The type name and the form of the stored value must both fit: a row marked "int" that holds
    // text gives the default.
    if (!Lookup(key) || ColumnText(statement, 0) != "int" ||
        sqlite3_column_type(statement, 1) != SQLITE_INTEGER) {
        return defaultValue;
    }
    const sqlite3_int64 value = sqlite3_column_int64(statement, 1);
    // SQLite integers have 64 bits, so another program could store 3000000000; that gives the
    // default instead of a wrapped number.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(value);
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    if (db_ == nullptr) return defaultValue;
    sqlite3_stmt* statement = statements_->lookup;
    ResetOnExit reset(statement);
    if (!Lookup(key) || ColumnText(statement, 0) != "float") return defaultValue;
    const int columnType = sqlite3_column_type(statement, 1);
    // An integer is accepted too, since an outside edit may store 2 where 2.0 was meant.
    if (columnType != SQLITE_FLOAT && columnType != SQLITE_INTEGER) return defaultValue;
    const double value = sqlite3_column_double(statement, 1);
    // A value edited in from outside may not fit a float.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return defaultValue;
    return static_cast<float>(value);
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    if (db_ == nullptr) return defaultValue;
    sqlite3_stmt* statement = statements_->lookup;
    ResetOnExit reset(statement);
    if (!Lookup(key) || ColumnText(statement, 0) != "string" ||
        sqlite3_column_type(statement, 1) != SQLITE_TEXT) {
        return defaultValue;
    }
    return ColumnText(statement, 1);
}

// Shared path of the three setters: the key and type are bound here, and `bindValue` fills the
// third parameter. `change` is announced only once the row has been written.
bool PreferenceStore::Upsert(const std::string& key, ValueType type, const Change& change,
                             const std::function<int(sqlite3_stmt*)>& bindValue) {
    if (db_ == nullptr) {
        Log::Errorf("cannot store preference {}: the preference store {} is not open", key,
                    path_.empty() ? std::string("(no data folder)") : path_);
        return false;
    }
    sqlite3_stmt* statement = statements_->upsert;
    ResetOnExit reset(statement);
    int rc = BindText(statement, 1, key);
    // Each step runs only if the one before it succeeded. A finished write reports SQLITE_DONE,
    // not SQLITE_OK, so the single test below catches a failure at any point.
    if (rc == SQLITE_OK) rc = sqlite3_bind_text(statement, 2, TypeName(type), -1, SQLITE_STATIC);
    if (rc == SQLITE_OK) rc = bindValue(statement);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        Log::Errorf("cannot store preference {} in {}: {}", key, path_, sqlite3_errmsg(db_));
        return false;
    }
    Notify(change);
    return true;
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
    return Upsert(key, ValueType::Int, {key, false, ValueType::Int, std::to_string(value)},
                  [value](sqlite3_stmt* s) { return sqlite3_bind_int64(s, 3, value); });
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
    // SQLite turns a NaN into NULL, which the NOT NULL column refuses, and GetFloat would reject a
    // stored infinity.
    if (!std::isfinite(value)) {
        Log::Errorf("cannot store preference {}: {} is not a finite number", key, FloatText(value));
        return false;
    }
    // Every float fits a double exactly, so GetFloat gets the same value back when it narrows.
    return Upsert(key, ValueType::Float, {key, false, ValueType::Float, FloatText(value)},
                  [value](sqlite3_stmt* s) { return sqlite3_bind_double(s, 3, value); });
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    // Capturing by reference works because Upsert calls the function before it returns.
    return Upsert(key, ValueType::String, {key, false, ValueType::String, value},
                  [&value](sqlite3_stmt* s) { return BindText(s, 3, value); });
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    if (db_ == nullptr) {
        Log::Errorf("cannot delete preference {}: the preference store {} is not open", key,
                    path_.empty() ? std::string("(no data folder)") : path_);
        return false;
    }
    sqlite3_stmt* statement = statements_->remove;
    ResetOnExit reset(statement);
    int rc = BindText(statement, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        Log::Errorf("cannot delete preference {} in {}: {}", key, path_, sqlite3_errmsg(db_));
        return false;
    }
    // Deleting an absent key succeeds but announces nothing. The Int is only a filler: the old
    // type is not looked up, and the trace leaves the type out for a deletion.
    if (sqlite3_changes(db_) > 0) Notify({key, true, ValueType::Int, {}});
    return true;
}

bool PreferenceStore::DeleteAll() {
    if (db_ == nullptr) {
        Log::Errorf("cannot delete the preferences: the preference store {} is not open",
                    path_.empty() ? std::string("(no data folder)") : path_);
        return false;
    }
    // Listed first, since the keys are needed for the notices and are gone after the delete. A row
    // with an unknown type is deleted too, but Keys skips it, so it gets no notice.
    const std::vector<Entry> before = Keys();
    sqlite3_stmt* statement = statements_->removeAll;
    ResetOnExit reset(statement);
    if (sqlite3_step(statement) != SQLITE_DONE) {
        Log::Errorf("cannot delete the preferences in {}: {}", path_, sqlite3_errmsg(db_));
        return false;
    }
    for (const Entry& entry : before) Notify({entry.key, true, entry.type, {}});
    return true;
}

// Each write is committed by its own step, so there is nothing to flush; the result only says
// whether the store is open.
bool PreferenceStore::Save() {
    return db_ != nullptr;
}

std::vector<PreferenceStore::Entry> PreferenceStore::Keys() const {
    std::vector<Entry> entries;
    if (db_ == nullptr) return entries;
    sqlite3_stmt* statement = statements_->list;
    ResetOnExit reset(statement);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        Entry entry;
        entry.key = ColumnText(statement, 0);
        if (!ParseType(ColumnText(statement, 1), entry.type)) continue;
        if (entry.type == ValueType::Float) {
            // Narrowed to float first, so the text matches the one in change notices: 0.1f is
            // stored as 0.10000000149011612 and listed as "0.1".
            entry.value = FloatText(static_cast<float>(sqlite3_column_double(statement, 2)));
        } else {
            entry.value = ColumnText(statement, 2);
        }
        entries.push_back(std::move(entry));
    }
    // After a failure the entries read so far are still returned, so the list may be incomplete.
    if (rc != SQLITE_DONE) {
        Log::Errorf("cannot list the preferences in {}: {}", path_, sqlite3_errmsg(db_));
    }
    return entries;
}

// The number returned is the one just stored, and the counter then moves on, so the number of a
// removed observer is not given out again. Removing an unknown number does nothing.
int PreferenceStore::AddObserver(std::function<void(const Change&)> observer) {
    observers_.emplace_back(nextObserver_, std::move(observer));
    return nextObserver_++;
}

void PreferenceStore::RemoveObserver(int id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

void PreferenceStore::Notify(const Change& change) {
    // Fields are built only when tracing is on. Numbers are parsed back from their text so that
    // the trace holds JSON numbers, not strings.
    if (Trace::enabled()) {
        nlohmann::json fields = {{"key", change.key}};
        if (change.deleted) {
            fields["event"] = "delete";
        } else {
            fields["type"] = TypeName(change.type);
            switch (change.type) {
                case ValueType::Int:
                    fields["value"] = std::stoll(change.value);
                    break;
                case ValueType::Float:
                    // The shortest float text read as a double dumps as that same text.
                    fields["value"] = std::strtod(change.value.c_str(), nullptr);
                    break;
                case ValueType::String:
                    fields["value"] = change.value;
                    break;
            }
        }
        Trace::Emit("pref", std::move(fields));
    }
    // A copy, so an observer may add or remove observers.
    const auto observers = observers_;
    // Running over the copy also means that an observer removed during this round is still called
    // once more, and one added waits for the next change.
    for (const auto& [id, observer] : observers) observer(change);
}

// These names are stored in the table, so they must agree with ParseType and with the CHECK in the
// schema; a new type has to be added in all three.
const char* PreferenceStore::TypeName(ValueType type) {
    switch (type) {
        case ValueType::Int:
            return "int";
        case ValueType::Float:
            return "float";
        case ValueType::String:
            return "string";
    }
    return "int";
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f gives "0.1" and not its longer double form.
std::string PreferenceStore::FloatText(float value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// ---------------------------------------------------------------------------------------------
// PlayerPrefs

namespace {

// Not owned: whoever binds a store keeps it alive until another is bound.
PreferenceStore*& BoundStore() {
    static PreferenceStore* store = nullptr;
    return store;
}

std::unique_ptr<PreferenceStore>& DefaultStore() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

}  // namespace

// Destroys the default store, so a reference to it from an earlier Store() call is no longer
// valid. Binding null goes back to a default store, opened afresh on next use.
void PlayerPrefs::Bind(PreferenceStore* store) {
    BoundStore() = store;
    DefaultStore().reset();
}

// The default store is kept once made, so a later change of the data folder has no effect on it
// until Bind drops it.
PreferenceStore& PlayerPrefs::Store() {
    if (BoundStore() != nullptr) return *BoundStore();
    std::unique_ptr<PreferenceStore>& store = DefaultStore();
    if (!store) {
        const DataFolderResult folder = DataFolder::Ensure();
        if (folder) {
            store = std::make_unique<PreferenceStore>(
                DataFolder::Join(folder.path, PreferenceStore::kFileName));
        } else {
            Log::Errorf("preferences will not be kept: {}", folder.error);
            // An empty path gives a store that never opens, so callers still get a usable
            // reference: reads return defaults and writes return false.
            store = std::make_unique<PreferenceStore>(std::string());
        }
    }
    return *store;
}

}  // namespace tug
