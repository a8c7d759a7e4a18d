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
#include <map>
#include <optional>
#include <utility>

#include "engine/log/log.h"
#include "engine/log/trace.h"
#include "engine/storage/data_file.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/kept_copies.h"

namespace tug {

namespace {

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

// Values longer than this are cut short in the lines about a wait (not in the final one).
constexpr std::size_t kShortValue = 60;

bool IsLocked(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// Empty when this process may write `path`; otherwise why not.
std::string WhyNotWritable(const std::string& path, const char* what) {
    if (access(path.c_str(), W_OK) == 0) return {};
    return std::string(what) + " " + path + " cannot be written (" + std::strerror(errno) + ")";
}

/// Why a store opened only for reading cannot be written, as best the folder and file tell.
std::string WhyReadOnly(const std::string& path) {
    std::string why = WhyNotWritable(FolderOf(path), "the folder");
    if (why.empty()) why = WhyNotWritable(path, "the file");
    return why.empty() ? "the file " + path + " opens only for reading" : why;
}

/// True when the database header says the file keeps a write-ahead log, which cannot be read
/// without a shared-memory file beside it.
bool UsesWriteAheadLog(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    unsigned char header[20] = {};
    const bool whole = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    return whole && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 &&
           header[19] == 2;
}

bool HasBytes(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

/// `path` as an SQLite file URI, with the characters that mean something in a URI escaped.
std::string FileUri(const std::string& path) {
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '%' || byte == '?' || byte == '#' || byte <= ' ' || byte >= 0x7f) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            uri += escaped;
        } else {
            uri += c;
        }
    }
    return uri;
}

/// Runs the integrity check; the step's result code, with the verdict when it ran.
int QuickCheck(sqlite3* db, std::string& verdict) {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) verdict = ColumnText(check, 0);
    sqlite3_finalize(check);
    return rc;
}

}  // namespace

struct PreferenceStore::Connection {
    sqlite3* db = nullptr;
    bool readOnly = false;
    std::string readOnlyReason;
    sqlite3_stmt* version = nullptr;
    // Null when a read-only database has no table yet (it then reads as empty).
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    // The rows and the change counter as read when it opened.
    std::map<std::string, Row> rows;
    std::int64_t dataVersion = 0;

    ~Connection() {
        for (sqlite3_stmt* statement : {version, list, upsert, remove}) {
            sqlite3_finalize(statement);
        }
        if (db != nullptr) sqlite3_close_v2(db);
    }
};

namespace {

/// Reads the change counter, then every row (in that order, so a change made between the two
/// is seen again by the next read). SQLITE_OK or the failing code.
template <class RowMap>
int LoadRows(sqlite3_stmt* version, sqlite3_stmt* list, RowMap& rows, std::int64_t& dataVersion) {
    {
        ResetOnExit reset(version);
        const int rc = sqlite3_step(version);
        if (rc != SQLITE_ROW) return rc;
        dataVersion = sqlite3_column_int64(version, 0);
    }
    rows.clear();
    if (list == nullptr) return SQLITE_OK;
    ResetOnExit reset(list);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(list)) == SQLITE_ROW) {
        typename RowMap::mapped_type row;
        row.type = ColumnText(list, 1);
        row.columnType = sqlite3_column_type(list, 2);
        row.integer = sqlite3_column_int64(list, 2);
        row.real = sqlite3_column_double(list, 2);
        row.text = ColumnText(list, 2);
        rows.insert_or_assign(ColumnText(list, 0), std::move(row));
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

// A failed open is not reported here; the object still exists, with reads giving defaults and
// writes returning false.
PreferenceStore::PreferenceStore(std::string path) : path_(std::move(path)) {
    Open();
}

PreferenceStore::~PreferenceStore() {
    if (connection_ == nullptr || waitingCount() == 0) return;
    if (!WriteWaiting(kCloseWaitMs)) {
        Log::Errorf("preferences not written to {} ({}): {}", path_, writeError_,
                    WaitingSummary(std::string::npos));
    }
}

bool PreferenceStore::Open() {
    // An empty path is a store that keeps nothing; whoever made it has said why.
    if (path_.empty()) return false;
    KeepAsideIfNotAStore();
    // SQLite drops a write-ahead log it cannot match to its database when the connection
    // closes; a second name for the log keeps it in case the database turns out damaged.
    const std::string wal = path_ + "-wal";
    const std::string walKept = path_ + "-wal.kept";
    unlink(walKept.c_str());
    const bool walLinked = link(wal.c_str(), walKept.c_str()) == 0;

    std::string error;
    bool damaged = false;
    std::unique_ptr<Connection> connection = Connect(error, damaged);
    if (connection || !damaged) {
        if (walLinked) unlink(walKept.c_str());
    }
    if (connection) {
        Adopt(std::move(connection));
        return true;
    }
    if (!damaged) {
        Log::Errorf("cannot open preference store {}: {}", path_, error);
        return false;
    }

    // Damaged: keep the old file for inspection and carry on with an empty store.
    std::string aside = path_ + ".bad";
    for (int n = 2; FileExists(aside) || FileExists(aside + "-wal"); ++n) {
        aside = path_ + ".bad." + std::to_string(n);
    }
    if (std::rename(path_.c_str(), aside.c_str()) != 0) {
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
        unlink(wal.c_str());
    } else {
        std::rename(wal.c_str(), (aside + "-wal").c_str());
    }
    std::remove((path_ + "-shm").c_str());
    // A rollback journal left by a write that did not finish belongs to the damaged file too.
    std::rename((path_ + "-journal").c_str(), (aside + "-journal").c_str());

    std::string freshError;
    connection = Connect(freshError, damaged);
    if (!connection) {
        Log::Errorf(
            "preference store {} is damaged ({}); moved it to {} but cannot start a "
            "fresh one: {}",
            path_, error, aside, freshError);
        return false;
    }
    Adopt(std::move(connection));
    Log::Errorf("preference store {} is damaged ({}); moved it to {} and started a fresh store",
                path_, error, aside);
    return true;
}

void PreferenceStore::KeepAsideIfNotAStore() const {
    // SQLite would open a named pipe and wait on it for ever, or read a link to a device
    // without end: only a regular file of a sane size is opened as the store.
    const std::string why = DataFileRefusal(path_);
    if (why.empty()) return;
    const KeptCopy kept = KeepAside(path_);
    if (kept) {
        Log::Errorf(
            "preference store {} is not a store ({}); moved it to {} and started a fresh "
            "store",
            path_, why, kept.path);
    } else {
        Log::Errorf("preference store {} is not a store ({}): {}", path_, why, kept.error);
    }
}

void PreferenceStore::Adopt(std::unique_ptr<Connection> connection) {
    rows_ = std::move(connection->rows);
    dataVersion_ = connection->dataVersion;
    readBlocked_ = false;
    if (connection->readOnly && (connection_ == nullptr || !connection_->readOnly)) {
        Log::Warningf(
            "preference store {} is read-only: {}; it is read as it stands, and changes wait "
            "until it can be written",
            path_, connection->readOnlyReason);
    }
    connection_ = std::move(connection);
}

std::unique_ptr<PreferenceStore::Connection> PreferenceStore::Connect(std::string& error,
                                                                      bool& damaged) const {
    damaged = false;
    auto connection = std::make_unique<Connection>();
    auto fail = [&](int code) -> std::unique_ptr<Connection> {
        error = connection->db != nullptr ? sqlite3_errmsg(connection->db) : sqlite3_errstr(code);
        damaged = IsDamage(code);
        return nullptr;
    };
    int rc = sqlite3_open_v2(path_.c_str(), &connection->db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(connection->db, 1);
    sqlite3_busy_timeout(connection->db, kOpenWaitMs);

    // Only read until the file is known to be ours: a file set aside must keep its bytes.
    std::string verdict;
    rc = QuickCheck(connection->db, verdict);
    if ((rc & 0xff) == SQLITE_CANTOPEN && UsesWriteAheadLog(path_) &&
        !WhyNotWritable(FolderOf(path_), "the folder").empty()) {
        // A file last written with a write-ahead log wants a shared-memory file beside it,
        // which a read-only folder cannot take. With no changes left in the log, the file alone
        // is the whole database and is read as one that cannot change.
        if (HasBytes(path_ + "-wal")) {
            error = "its last changes are in " + path_ +
                    "-wal, which cannot be read while the folder is read-only";
            return nullptr;
        }
        sqlite3_close_v2(connection->db);
        connection->db = nullptr;
        rc = sqlite3_open_v2((FileUri(path_) + "?immutable=1").c_str(), &connection->db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(connection->db, 1);
        connection->readOnly = true;
        rc = QuickCheck(connection->db, verdict);
    }
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        error = "integrity check: " + FirstProblem(verdict);
        damaged = true;
        return nullptr;
    }

    sqlite3_stmt* layout = nullptr;
    rc = sqlite3_prepare_v2(connection->db, "SELECT key, type, value FROM prefs", -1, &layout,
                            nullptr);
    sqlite3_finalize(layout);
    if (rc != SQLITE_OK && HasTable(connection->db, "prefs")) {
        // A "prefs" table of another shape is not ours to change.
        error = std::string("unexpected table layout: ") + sqlite3_errmsg(connection->db);
        damaged = true;
        return nullptr;
    }

    if (connection->readOnly || sqlite3_db_readonly(connection->db, "main") == 1 ||
        !WhyNotWritable(FolderOf(path_), "the folder").empty()) {
        connection->readOnly = true;
        connection->readOnlyReason = WhyReadOnly(path_);
    } else {
        // A rollback journal exists only while a write is under way and needs no shared-memory
        // file, so the store fits small disks and opens on read-only ones. A file another
        // connection holds with a write-ahead log keeps it (the change needs the file alone).
        sqlite3_exec(connection->db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        rc = sqlite3_exec(connection->db, kSchema, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }

    std::vector<std::pair<sqlite3_stmt**, const char*>> sql = {
        {&connection->version, "PRAGMA data_version"}};
    if (HasTable(connection->db, "prefs")) {
        sql.insert(sql.end(), {{&connection->list, "SELECT key, type, value FROM prefs"},
                               {&connection->upsert,
                                "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                                "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = "
                                "excluded.value"},
                               {&connection->remove, "DELETE FROM prefs WHERE key = ?1"}});
    }
    for (const auto& [statement, text] : sql) {
        rc = sqlite3_prepare_v3(connection->db, text, -1, SQLITE_PREPARE_PERSISTENT, statement,
                                nullptr);
        if (rc != SQLITE_OK) return fail(rc);
    }
    rc = LoadRows(connection->version, connection->list, connection->rows, connection->dataVersion);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(connection->db, busyTimeoutMs_);
    return connection;
}

bool PreferenceStore::IsReadOnly() const {
    return connection_ != nullptr && connection_->readOnly;
}

void PreferenceStore::SetBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
    if (connection_ != nullptr) sqlite3_busy_timeout(connection_->db, milliseconds);
}

// ---------------------------------------------------------------------------------------------
// Reading

void PreferenceStore::Refresh() const {
    if (connection_ == nullptr || readBlocked_) return;
    std::int64_t version = 0;
    {
        ResetOnExit reset(connection_->version);
        const int rc = sqlite3_step(connection_->version);
        if (rc != SQLITE_ROW) {
            NoteReadFailure(rc);
            return;
        }
        version = sqlite3_column_int64(connection_->version, 0);
    }
    if (version == dataVersion_) return;
    std::map<std::string, Row> rows;
    const int rc = LoadRows(connection_->version, connection_->list, rows, version);
    if (rc != SQLITE_OK) {
        NoteReadFailure(rc);
        return;
    }
    rows_ = std::move(rows);
    dataVersion_ = version;
}

void PreferenceStore::NoteReadFailure(int code) const {
    if (IsLocked(code)) {
        // Locked by a writer: the rows read last stand until the next frame tries again.
        readBlocked_ = true;
        return;
    }
    const std::string why = sqlite3_errmsg(connection_->db);
    if (why == readError_) return;
    readError_ = why;
    Log::Errorf("cannot read the preferences in {}: {}; using the values read before", path_, why);
}

const PreferenceStore::Row* PreferenceStore::Find(const std::string& key) const {
    if (connection_ == nullptr) return nullptr;
    Refresh();
    if (const auto waiting = waiting_.find(key); waiting != waiting_.end()) {
        return waiting->second ? &*waiting->second : nullptr;
    }
    const auto row = rows_.find(key);
    return row != rows_.end() ? &row->second : nullptr;
}

bool PreferenceStore::HasKey(const std::string& key) const {
    return Find(key) != nullptr;
}

bool PreferenceStore::GetType(const std::string& key, ValueType& type) const {
    const Row* row = Find(key);
    return row != nullptr && ParseType(row->type, type);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) const {
    const Row* row = Find(key);
    if (row == nullptr || row->type != "int" || row->columnType != SQLITE_INTEGER) {
        return defaultValue;
    }
    if (row->integer < std::numeric_limits<int>::min() ||
        row->integer > std::numeric_limits<int>::max()) {
        return defaultValue;
    }
    return static_cast<int>(row->integer);
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) const {
    const Row* row = Find(key);
    if (row == nullptr || row->type != "float") return defaultValue;
    if (row->columnType != SQLITE_FLOAT && row->columnType != SQLITE_INTEGER) return defaultValue;
    const double value =
        row->columnType == SQLITE_INTEGER ? static_cast<double>(row->integer) : row->real;
    // A value edited in from outside may not fit a float.
    if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return defaultValue;
    return static_cast<float>(value);
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
    const Row* row = Find(key);
    if (row == nullptr || row->type != "string" || row->columnType != SQLITE_TEXT) {
        return defaultValue;
    }
    return row->text;
}

std::vector<PreferenceStore::Entry> PreferenceStore::Keys() const {
    std::vector<Entry> entries;
    if (connection_ == nullptr) return entries;
    Refresh();
    std::map<std::string, const Row*> visible;
    for (const auto& [key, row] : rows_) visible.emplace(key, &row);
    for (const auto& [key, row] : waiting_) {
        if (row) {
            visible.insert_or_assign(key, &*row);
        } else {
            visible.erase(key);
        }
    }
    for (const auto& [key, row] : visible) {
        Entry entry;
        entry.key = key;
        if (!ParseType(row->type, entry.type)) continue;
        entry.value =
            entry.type == ValueType::Float ? FloatText(static_cast<float>(row->real)) : row->text;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Writing

bool PreferenceStore::Accept(const std::string& key, std::optional<Row> row, const Change& change) {
    waiting_.insert_or_assign(key, std::move(row));
    // After a failed write the next try is the next frame's, so a frame pays the wait once.
    if (!writeBlocked_ && framesToNextTry_ == 0) WriteWaiting(busyTimeoutMs_);
    Notify(change);
    return true;
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
    if (connection_ == nullptr) return RefuseClosed("store preference " + key);
    Row row{"int", SQLITE_INTEGER, value, static_cast<double>(value), std::to_string(value)};
    return Accept(key, std::move(row), {key, false, ValueType::Int, std::to_string(value)});
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        Log::Errorf("cannot store preference {}: {} is not a finite number", key, FloatText(value));
        return false;
    }
    if (connection_ == nullptr) return RefuseClosed("store preference " + key);
    Row row{"float", SQLITE_FLOAT, 0, value, FloatText(value)};
    return Accept(key, std::move(row), {key, false, ValueType::Float, FloatText(value)});
}

bool PreferenceStore::SetString(const std::string& key, const std::string& value) {
    if (connection_ == nullptr) return RefuseClosed("store preference " + key);
    Row row{"string", SQLITE_TEXT, 0, 0.0, value};
    return Accept(key, std::move(row), {key, false, ValueType::String, value});
}

bool PreferenceStore::DeleteKey(const std::string& key) {
    if (connection_ == nullptr) return RefuseClosed("delete preference " + key);
    if (!HasKey(key)) return true;
    return Accept(key, std::nullopt, {key, true, ValueType::Int, {}});
}

bool PreferenceStore::DeleteAll() {
    if (connection_ == nullptr) return RefuseClosed("delete the preferences");
    // The keys there are now: a key another process adds before this is written stays.
    const std::vector<Entry> before = Keys();
    for (const Entry& entry : before) waiting_.insert_or_assign(entry.key, std::nullopt);
    if (!writeBlocked_ && framesToNextTry_ == 0) WriteWaiting(busyTimeoutMs_);
    for (const Entry& entry : before) Notify({entry.key, true, entry.type, {}});
    return true;
}

bool PreferenceStore::RefuseClosed(const std::string& what) const {
    Log::Errorf("cannot {}: the preference store {} is not open", what,
                path_.empty() ? std::string("(no data folder)") : path_);
    return false;
}

bool PreferenceStore::Save() {
    if (connection_ == nullptr) return false;
    if (writeBlocked_ || framesToNextTry_ > 0) return waitingCount() == 0;
    return WriteWaiting(busyTimeoutMs_);
}

bool PreferenceStore::Flush(int waitMs) {
    if (connection_ == nullptr) return false;
    return WriteWaiting(waitMs);
}

void PreferenceStore::RetryWaitingWrites() {
    readBlocked_ = false;
    writeBlocked_ = false;
    if (waitingCount() == 0) return;
    if (framesToNextTry_ > 0) {
        --framesToNextTry_;
        return;
    }
    // A try that does not wait: a lock that is still there costs the frame nothing, and the
    // first frame after it goes writes everything.
    WriteWaiting(0);
}

void PreferenceStore::ForgetWaitingWrites() {
    waiting_.clear();
}

bool PreferenceStore::WriteWaiting(int waitMs) {
    if (waitingCount() == 0) return true;
    if (connection_->readOnly) {
        std::string why;
        if (!ReopenForWriting(why)) {
            NoteWriteFailure(why, false);
            return false;
        }
    }
    Connection& connection = *connection_;
    sqlite3* db = connection.db;
    sqlite3_busy_timeout(db, waitMs);
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = waiting_.begin(); rc == SQLITE_OK && it != waiting_.end(); ++it) {
        const auto& [key, row] = *it;
        sqlite3_stmt* statement = row ? connection.upsert : connection.remove;
        ResetOnExit reset(statement);
        rc = BindText(statement, 1, key);
        if (rc == SQLITE_OK && row) {
            rc = sqlite3_bind_text(statement, 2, row->type.c_str(), -1, SQLITE_TRANSIENT);
            if (rc == SQLITE_OK) {
                switch (row->columnType) {
                    case SQLITE_INTEGER:
                        rc = sqlite3_bind_int64(statement, 3, row->integer);
                        break;
                    case SQLITE_FLOAT:
                        rc = sqlite3_bind_double(statement, 3, row->real);
                        break;
                    default:
                        rc = BindText(statement, 3, row->text);
                }
            }
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const std::string why = rc == SQLITE_OK ? std::string() : sqlite3_errmsg(db);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    if (rc != SQLITE_OK) {
        NoteWriteFailure(why, IsLocked(rc));
        return false;
    }

    // Committed: the rows read before, with these changes, are what the database holds now.
    for (auto& [key, row] : waiting_) {
        if (row) {
            rows_.insert_or_assign(key, std::move(*row));
        } else {
            rows_.erase(key);
        }
    }
    const std::size_t written = waitingCount();
    waiting_.clear();
    writeBlocked_ = false;
    readBlocked_ = false;
    framesToNextTry_ = 0;
    writeError_.clear();
    if (!reportedError_.empty()) {
        Log::Infof("preference store {}: {} waiting change(s) written", path_, written);
        reportedError_.clear();
    }
    return true;
}

bool PreferenceStore::ReopenForWriting(std::string& why) {
    why = WhyNotWritable(FolderOf(path_), "the folder");
    if (why.empty()) why = WhyNotWritable(path_, "the file");
    if (!why.empty()) return false;
    std::string error;
    bool damaged = false;
    std::unique_ptr<Connection> writable = Connect(error, damaged);
    if (!writable || writable->readOnly) {
        why = writable ? writable->readOnlyReason : error;
        return false;
    }
    Adopt(std::move(writable));
    return true;
}

void PreferenceStore::NoteWriteFailure(const std::string& why, bool locked) {
    writeError_ = why;
    writeBlocked_ = true;
    framesToNextTry_ = locked ? 0 : kRefusedRetryFrames;
    if (why == reportedError_) return;
    reportedError_ = why;
    if (locked) {
        Log::Warningf(
            "preference store {} is locked by another process ({}); waiting to be written: {}",
            path_, why, WaitingSummary(kShortValue));
    } else {
        Log::Errorf(
            "cannot write to preference store {}: {}; kept for this run and written when the "
            "store can be written: {}",
            path_, why, WaitingSummary(kShortValue));
    }
}

std::string PreferenceStore::WaitingSummary(std::size_t longestValue) const {
    std::string summary;
    for (const auto& [key, row] : waiting_) {
        if (!summary.empty()) summary += ", ";
        if (!row) {
            summary += key + " removed";
        } else if (row->text.size() > longestValue) {
            summary += key + " = " + row->text.substr(0, longestValue) + "...";
        } else {
            summary += key + " = " + row->text;
        }
    }
    return summary;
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

void PlayerPrefs::RetryWaitingWrites() {
    if (BoundStore() != nullptr) {
        BoundStore()->RetryWaitingWrites();
    } else if (DefaultStore()) {
        DefaultStore()->RetryWaitingWrites();
    }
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
