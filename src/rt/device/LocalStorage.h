#pragma once
// Persistent key-value storage: one SQLite file with one table of (key, value) pairs.
//
// Durability: the file runs in WAL mode with synchronous=FULL and every write is its own committed
// transaction, so a Set or Remove that has returned true survives the process being killed (and a
// power loss, as far as the file system keeps its fsync promises).
//
// Faults: a file that cannot be opened, cannot be written (a read-only file or folder) or is not
// a sound database is reported by IsOpen()/Error() with the file name, what is wrong and SQLite's
// message, and is left exactly as it was (never replaced, truncated or repaired). Failed reads and writes are logged with "[LocalStorage]" and the file name and
// return an empty/false result. Keys and values are bound as parameters, never spliced into SQL,
// so any text (quotes, SQL, NUL bytes) is stored literally.
//
// Values are byte strings (binary-safe). Main thread only: one instance is one SQLite connection.
//
// Another process holding the database makes a read or write wait at most BusyTimeoutMs, then
// fail as Locked: the storage is used from the frame loop, which must never stall on it. Callers
// keep what could not be written and try again later.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

// What kind of fault the storage last met. Only Damaged and Other can be a broken file; the rest
// are the storage's surroundings, which no reset of the stored data can mend.
enum class StorageFault {
    None,
    ReadOnly, // the file or its folder cannot be written (permissions, a read-only file system)
    Full,     // the disk (or the file size limit) left no room
    Locked,   // another process holds the database
    Damaged,  // the file is not a database, or a damaged one
    Other,
};

class LocalStorage {
public:
    // How long a statement waits for another process's lock before it fails as Locked (ms).
    static constexpr int BusyTimeoutMs = 1;
    // The file the process-wide instance uses, inside Paths::DataDir().
    static constexpr std::string_view DefaultFileName = "localstorage.db";

    // Opens (creating when missing, with its directory) the storage in `file`. Check IsOpen():
    // a storage that failed to open answers every read as absent and refuses every write.
    explicit LocalStorage(std::filesystem::path file);
    ~LocalStorage();
    LocalStorage(const LocalStorage&) = delete;
    LocalStorage& operator=(const LocalStorage&) = delete;

    bool IsOpen() const { return m_db != nullptr; }
    // Why opening failed, naming the file, what is wrong in plain words ("the data folder is
    // read-only", "the disk is full", "locked by another process") and SQLite's message; empty when open.
    const std::string& Error() const { return m_error; }
    // The kind of the last fault: of the failed open, or of the last failed read or write.
    StorageFault LastFault() const { return m_lastFault; }
    // The kind of fault a SQLite result code (extended codes too) and the system's errno at that
    // moment stand for, and the plain words for it (empty for None and Other).
    static StorageFault Classify(int sqliteCode, int systemErrno);
    static std::string_view Explain(StorageFault fault);
    const std::filesystem::path& File() const { return m_file; }

    // The value stored under `key`; nullopt when there is none or the read failed (logged).
    std::optional<std::string> Get(std::string_view key);
    // Like Get, but tells a fault from an absent key: false on a read fault (logged; also when the
    // storage is not open) with `value` untouched; true otherwise, with `value` holding the entry
    // or reset when there is none.
    [[nodiscard]] bool Read(std::string_view key, std::optional<std::string>& value);
    // Stores `value` under `key`, replacing any earlier value. True once committed to the file.
    [[nodiscard]] bool Set(std::string_view key, std::string_view value);
    // Removes `key`. True once committed, whether or not the key existed; false on a fault.
    [[nodiscard]] bool Remove(std::string_view key);
    bool Has(std::string_view key);
    // Every key, in ascending byte order.
    std::vector<std::string> Keys();

    // The process-wide storage in Paths::DataDir()/localstorage.db, opened on first use. It stays
    // open for the rest of the process unless ResetDefault() closes it; the next Default() then
    // opens the file of the DataDir() set at that moment. The reference is valid until then.
    static LocalStorage& Default();
    static void ResetDefault();
    // Called after every committed Set or Remove of any instance (the browser build copies the
    // save folder to its persistent store then); none by default. Main thread only.
    static void SetCommitListener(void (*listener)());

private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    [[nodiscard]] bool Open();
    void Close();
    [[nodiscard]] bool Exec(const char* sql);
    [[nodiscard]] bool Prepare(const char* sql, Statement& out);
    // Logs a fault of `operation` with the file name and SQLite's current message.
    void LogFault(std::string_view operation, int code);
    std::string Describe(std::string_view operation, int code) const;
    std::string Describe(std::string_view operation, int code, StorageFault fault) const;

    // Records the kind of fault `code` stands for and returns its description, as Describe does.
    std::string Fault(std::string_view operation, int code);

    std::filesystem::path m_file;
    std::string m_error;
    StorageFault m_lastFault = StorageFault::None;
    std::string m_lastLogged; // the last fault logged at error level; repeats of it go to debug
    sqlite3* m_db = nullptr;
    Statement m_get;
    Statement m_set;
    Statement m_remove;
    Statement m_keys;
};

} // namespace rt
