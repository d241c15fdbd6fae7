/*
 * Keeps key-value pairs in a SQLite table through one connection and four statements prepared once
 * and reused. Opening checks the file before writing to it, then sets the journal mode, makes the
 * table and prepares the statements; a failure at any step closes the connection, and a null m_db
 * is what later calls test. Reads and writes bind their arguments, step the statement and reset it
 * on leaving. Faults pass through Fault, which records their kind and words the message while the
 * connection still holds SQLite's details.
 */
#include "rt/device/LocalStorage.h"

#include "rt/core/Assert.h"
#include "rt/core/Log.h"
#include "rt/core/Paths.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace rt {
namespace {

// sqlite3_bind_* treat a null pointer as SQL NULL, so empty keys and values point here instead.
constexpr char kEmpty[] = "";
// SQLite's own limit on one string or blob.
constexpr size_t kMaxBytes = 1'000'000'000;

// A default-constructed string_view has null data. The value column is NOT NULL, so binding that
// as SQL NULL would make storing an empty value fail.
const char* NonNull(std::string_view text) { return text.data() ? text.data() : kEmpty; }

// Resets a statement and drops its bindings when a call is done with it, on every path.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : m_statement(statement) {}
    ~StatementUse() {
        // The reset ends the statement's hold on the database, which could otherwise block other
        // processes; clearing then drops pointers to the caller's bytes, which were bound without
        // a copy.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_statement;
};

// Copies a column by its length, so NUL bytes survive. SQLite returns a null pointer for an empty
// blob, which becomes an empty string. The copy must be made before the statement is stepped or
// reset, as either ends the life of SQLite's buffer.
std::string ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::unique_ptr<LocalStorage>& DefaultSlot() {
    static std::unique_ptr<LocalStorage> storage;
    return storage;
}

} // namespace

void LocalStorage::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

LocalStorage::LocalStorage(std::filesystem::path file) : m_file(std::move(file)) {
    if (!Open()) {
        Log::Error("[LocalStorage] " + m_error);
        // sqlite3_open_v2 usually hands out a connection even when it fails, so it has to be
        // closed here. This comes after Open has built m_error, because the message is read from
        // that connection.
        Close();
    }
}

LocalStorage::~LocalStorage() { Close(); }

bool LocalStorage::Open() {
    const std::filesystem::path dir = m_file.parent_path();
    // A bare file name has no parent path, and there is no folder to create.
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) {
            // No SQLite call has been made yet. SQLITE_CANTOPEN decides nothing by itself in
            // Classify, so the system's error number does: EROFS gives ReadOnly, ENOSPC gives
            // Full.
            m_lastFault = Classify(SQLITE_CANTOPEN, ec.value());
            const std::string_view plain = Explain(m_lastFault);
            m_error = m_file.string() + ": cannot create its folder" + (plain.empty() ? "" : ", " + std::string(plain)) +
                      ": " + ec.message();
            return false;
        }
    }

    const int openCode = sqlite3_open_v2(m_file.string().c_str(), &m_db,
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (openCode != SQLITE_OK) {
        m_error = Fault("cannot open", openCode);
        return false;
    }
    // From here on results carry the detailed code in their higher bits, which is why Classify and
    // Fault mask with 0xff.
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        // SQLite falls back to reading when the file cannot be written; the game must save.
        m_lastFault = StorageFault::ReadOnly;
        m_error = m_file.string() + ": cannot open for writing, " + std::string(Explain(m_lastFault));
        return false;
    }

    // Check the file before anything may write to it: a file that is not a database, or a damaged
    // one, must be reported and left as it is. Reading the schema is what fails for a foreign file.
    {
        // This block finalizes the check before the journal mode is changed; SQLite refuses to
        // switch to WAL while another statement is still running on the connection.
        Statement check;
        if (!Prepare("PRAGMA quick_check", check)) {
            m_error = Fault("not a usable database", sqlite3_extended_errcode(m_db));
            return false;
        }
        const int code = sqlite3_step(check.get());
        if (code != SQLITE_ROW) {
            m_error = Fault("not a usable database", code);
            return false;
        }
        // A sound file gives the single row "ok". Otherwise the first row is enough to refuse the
        // file, and its line breaks become semicolons to keep the log entry on one line.
        std::string verdict = ColumnBytes(check.get(), 0);
        if (verdict != "ok") {
            for (char& c : verdict) {
                if (c == '\n') c = ';';
            }
            m_lastFault = StorageFault::Damaged;
            m_error = m_file.string() + ": damaged database: " + verdict;
            return false;
        }
    }

    {
        Statement journal;
        if (!Prepare("PRAGMA journal_mode=WAL", journal)) {
            m_error = Fault("cannot set the journal mode", sqlite3_extended_errcode(m_db));
            return false;
        }
        const int code = sqlite3_step(journal.get());
        if (code != SQLITE_ROW) {
            m_error = Fault("cannot set the journal mode", code);
            return false;
        }
        if (ColumnBytes(journal.get(), 0) != "wal") {
            // Some file systems cannot hold a WAL; the rollback journal with FULL sync is still
            // durable, only slower.
            Log::Warning("[LocalStorage] " + m_file.string() + " does not support WAL, using " +
                         ColumnBytes(journal.get(), 0));
        }
    }
    // The table must exist before the statements below are prepared, since SQLite resolves table
    // names while preparing. IF NOT EXISTS lets an existing file pass through the same path with
    // its entries kept.
    if (!Exec("PRAGMA synchronous=FULL") ||
        !Exec("CREATE TABLE IF NOT EXISTS entries ("
              "key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL) WITHOUT ROWID")) {
        m_error = Fault("cannot prepare", sqlite3_extended_errcode(m_db));
        return false;
    }
    if (!Prepare("SELECT value FROM entries WHERE key = ?1", m_get) ||
        !Prepare("INSERT OR REPLACE INTO entries (key, value) VALUES (?1, ?2)", m_set) ||
        !Prepare("DELETE FROM entries WHERE key = ?1", m_remove) ||
        !Prepare("SELECT key FROM entries ORDER BY key", m_keys)) {
        m_error = Fault("cannot prepare", sqlite3_extended_errcode(m_db));
        return false;
    }
    return true;
}

// Statements are finalized before their connection: sqlite3_close_v2 would otherwise keep it alive
// until the last of them is gone. Calling this again does nothing, as every pointer is null by
// then.
void LocalStorage::Close() {
    m_get.reset();
    m_set.reset();
    m_remove.reset();
    m_keys.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool LocalStorage::Exec(const char* sql) {
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// `out` takes whatever was prepared, null after an error, and finalizes what it held before. The
// persistent flag tells SQLite that the statement will be kept and reused.
bool LocalStorage::Prepare(const char* sql, Statement& out) {
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    out.reset(statement);
    return code == SQLITE_OK && statement;
}

StorageFault LocalStorage::Classify(int sqliteCode, int systemErrno) {
    // The low byte is the primary code. SQLITE_BUSY_SNAPSHOT, 517, is 5 + 2 * 256, so it masks to
    // 5, SQLITE_BUSY, and counts as Locked. SQLITE_IOERR_WRITE, 778, masks to 10, which has no
    // case here, so systemErrno decides.
    switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return StorageFault::None;
    case SQLITE_READONLY:
    case SQLITE_PERM: return StorageFault::ReadOnly;
    case SQLITE_FULL: return StorageFault::Full;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return StorageFault::Locked;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return StorageFault::Damaged;
    default: break;
    }
    // Opening and input/output faults carry the reason in the system's error number.
    switch (systemErrno) {
    case EACCES:
    case EPERM:
    case EROFS: return StorageFault::ReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return StorageFault::Full;
    default: return StorageFault::Other;
    }
}

std::string_view LocalStorage::Explain(StorageFault fault) {
    switch (fault) {
    case StorageFault::ReadOnly: return "the data folder is read-only";
    case StorageFault::Full: return "the disk holding the data folder is full";
    case StorageFault::Locked: return "the database is locked by another process (is the game running twice?)";
    case StorageFault::Damaged: return "the file is damaged or not a database";
    case StorageFault::None:
    case StorageFault::Other: break;
    }
    return {};
}

std::string LocalStorage::Describe(std::string_view operation, int code) const {
    return Describe(operation, code, Classify(code, m_db ? sqlite3_system_errno(m_db) : 0));
}

// Puts together file, operation, plain words, SQLite's message and code, for example "save.db:
// write failed, the disk holding the data folder is full: database or disk is full (code 13)".
// Without a connection the message comes from the code alone.
std::string LocalStorage::Describe(std::string_view operation, int code, StorageFault fault) const {
    const char* message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    const std::string_view plain = Explain(fault);
    return m_file.string() + ": " + std::string(operation) + (plain.empty() ? "" : ", " + std::string(plain)) + ": " +
           (message ? message : sqlite3_errstr(code)) + " (code " + std::to_string(code) + ")";
}

// Call this right after the failing call: the connection's message and system error number
// describe its most recent call, and another one may replace them. A later success does not set
// m_lastFault back to None.
std::string LocalStorage::Fault(std::string_view operation, int code) {
    m_lastFault = Classify(code, m_db ? sqlite3_system_errno(m_db) : 0);
    if ((code & 0xff) == SQLITE_CANTOPEN && m_lastFault == StorageFault::Other) {
        // SQLite retries a failed open read-only, which hides the first reason: ask the file
        // system whether the file (or, while it does not exist, its folder) can be written.
        std::error_code ec;
        const bool exists = std::filesystem::exists(m_file, ec);
        // A missing file is judged by its folder, where it would have to be created. With a bare
        // file name that folder is empty and the fault stays Other.
        const std::filesystem::path probe = exists ? m_file : m_file.parent_path();
        if (!probe.empty() && ::access(probe.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
            m_lastFault = StorageFault::ReadOnly;
        }
    }
    return Describe(operation, code, m_lastFault);
}

// A fault met again and again (a retried write while another process holds the file) is logged
// once; its repeats go to the debug log until something succeeds.
void LocalStorage::LogFault(std::string_view operation, int code) {
    std::string text = "[LocalStorage] " + Fault(operation, code);
    // The whole text is compared, so a different operation or code counts as a new fault and is
    // logged as an error again.
    if (text == m_lastLogged) return Log::Debug(text);
    Log::Error(text);
    m_lastLogged = std::move(text);
}

std::optional<std::string> LocalStorage::Get(std::string_view key) {
    std::optional<std::string> value;
    if (!Read(key, value)) return std::nullopt; // logged by Read
    return value;
}

bool LocalStorage::Read(std::string_view key, std::optional<std::string>& value) {
    if (!m_db) return false; // the failed open was reported

    StatementUse use(m_get.get());
    // SQLITE_STATIC makes SQLite use the caller's bytes in place. They stay valid through the
    // step, and `use` unbinds them before this method returns.
    sqlite3_bind_text(m_get.get(), 1, NonNull(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int code = sqlite3_step(m_get.get());
    // The key is the primary key, so one step finds the only possible row. An entry stored with an
    // empty value still gives an engaged optional holding "", which sets it apart from an absent
    // key.
    if (code == SQLITE_ROW) {
        value = ColumnBytes(m_get.get(), 0);
        return true;
    }
    if (code != SQLITE_DONE) {
        LogFault("read failed", code);
        return false;
    }
    value.reset();
    return true;
}

namespace {
// Shared by all instances; null means nobody is told of commits.
void (*g_commitListener)() = nullptr;
} // namespace

void LocalStorage::SetCommitListener(void (*listener)()) { g_commitListener = listener; }

bool LocalStorage::Set(std::string_view key, std::string_view value) {
    if (!m_db) {
        Log::Error("[LocalStorage] " + m_file.string() + ": write refused, the storage is not open");
        return false;
    }
    // The sizes are narrowed to int below. The limit of 1,000,000,000 is under the int maximum of
    // 2,147,483,647, so neither cast can overflow.
    WRK_ASSERT(key.size() < kMaxBytes && value.size() < kMaxBytes, "an entry must stay below 1 GB");
    StatementUse use(m_set.get());
    // Keys are bound as text and values as blobs. SQLite never treats a text and a blob as equal,
    // so each statement that looks up a key must bind it as text too.
    sqlite3_bind_text(m_set.get(), 1, NonNull(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_blob(m_set.get(), 2, NonNull(value), static_cast<int>(value.size()), SQLITE_STATIC);
    // No transaction is opened around the statement, so SQLite commits it by itself and
    // SQLITE_DONE means that the commit has succeeded.
    const int code = sqlite3_step(m_set.get());
    if (code != SQLITE_DONE) {
        LogFault("write failed", code);
        return false;
    }
    m_lastLogged.clear();
    if (g_commitListener) g_commitListener();
    return true;
}

bool LocalStorage::Remove(std::string_view key) {
    if (!m_db) {
        Log::Error("[LocalStorage] " + m_file.string() + ": remove refused, the storage is not open");
        return false;
    }
    StatementUse use(m_remove.get());
    sqlite3_bind_text(m_remove.get(), 1, NonNull(key), static_cast<int>(key.size()), SQLITE_STATIC);
    // Deleting an absent key also ends in SQLITE_DONE, so the listener is called even when no row
    // was removed.
    const int code = sqlite3_step(m_remove.get());
    if (code != SQLITE_DONE) {
        LogFault("remove failed", code);
        return false;
    }
    if (g_commitListener) g_commitListener();
    return true;
}

// Reads the whole value to answer, and a read fault also counts as absent. Use Read where that
// difference matters.
bool LocalStorage::Has(std::string_view key) { return Get(key).has_value(); }

std::vector<std::string> LocalStorage::Keys() {
    std::vector<std::string> keys;
    if (!m_db) return keys;
    StatementUse use(m_keys.get());
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(m_keys.get())) == SQLITE_ROW) keys.push_back(ColumnBytes(m_keys.get(), 0));
    if (code != SQLITE_DONE) LogFault("listing keys failed", code);
    return keys;
}

LocalStorage& LocalStorage::Default() {
    std::unique_ptr<LocalStorage>& slot = DefaultSlot();
    // The slot is filled even if opening failed, so later calls return the same closed storage and
    // do not try again until ResetDefault empties it.
    if (!slot) slot = std::make_unique<LocalStorage>(Paths::DataDir() / DefaultFileName);
    return *slot;
}

void LocalStorage::ResetDefault() { DefaultSlot().reset(); }

} // namespace rt
