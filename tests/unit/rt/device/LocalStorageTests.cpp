// Local storage: values survive reopening and a killed process, keys are taken literally, and a
// file that is not a sound database is reported and left untouched.
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/device/LocalStorage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Gives each test a folder named after it. The path is kept in m_dir, so the clean-up still finds
// the folder when a test changes the data directory.
class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = rt::Paths::DataDir() / "LocalStorageTest" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Removes what a run that died may have left. The folder is not created again, because the
        // storage has to do that itself.
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path File() const { return m_dir / "store.db"; }

    // Binary mode and truncation make the file hold exactly these bytes, which the later
    // comparison with ReadBytes depends on.
    static void WriteBytes(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string ReadBytes(const fs::path& file) {
        std::string bytes;
        EXPECT_TRUE(rt::ReadFileText(file, bytes));
        return bytes;
    }

    fs::path m_dir;
};

TEST_F(LocalStorageTest, StoresReadsAndRemovesValues) {
    rt::LocalStorage storage(File()); // its folder does not exist yet
    ASSERT_TRUE(storage.IsOpen()) << storage.Error();
    EXPECT_TRUE(storage.Error().empty());

    EXPECT_FALSE(storage.Get("coin"));
    EXPECT_FALSE(storage.Has("coin"));
    EXPECT_TRUE(storage.Set("coin", "10"));
    EXPECT_TRUE(storage.Set("coin", "25")); // replaces
    // The s suffix builds a std::string with its length, so the NUL in the middle is part of the
    // value; a plain literal would end at "a".
    EXPECT_TRUE(storage.Set("blob", "a\0b\xff"s));
    EXPECT_TRUE(storage.Set("empty", ""));
    EXPECT_TRUE(fs::exists(File().string() + "-wal")) << "the storage writes through a WAL";

    EXPECT_EQ(storage.Get("coin"), "25");
    EXPECT_EQ(storage.Get("blob"), "a\0b\xff"s);
    EXPECT_EQ(storage.Get("empty"), "");
    EXPECT_TRUE(storage.Has("empty"));
    // Keys come back sorted, not in the order of writing: "coin" was stored first.
    EXPECT_EQ(storage.Keys(), (std::vector<std::string>{"blob", "coin", "empty"}));

    EXPECT_TRUE(storage.Remove("coin"));
    EXPECT_TRUE(storage.Remove("coin")); // absent: still no fault
    EXPECT_FALSE(storage.Has("coin"));
    EXPECT_EQ(storage.Keys(), (std::vector<std::string>{"blob", "empty"}));
}

TEST_F(LocalStorageTest, ValuesSurviveReopening) {
    {
        // The inner block closes this storage before the file is opened again, so the values below
        // have to come from disk.
        rt::LocalStorage storage(File());
        ASSERT_TRUE(storage.Set("level", "3"));
        ASSERT_TRUE(storage.Set("gone", "x"));
        ASSERT_TRUE(storage.Remove("gone"));
    }
    rt::LocalStorage reopened(File());
    ASSERT_TRUE(reopened.IsOpen()) << reopened.Error();
    EXPECT_EQ(reopened.Get("level"), "3");
    EXPECT_FALSE(reopened.Has("gone"));
}

TEST_F(LocalStorageTest, WriteThatReturnedSurvivesAKilledProcess) {
    // The storage is opened only after the fork, in the child, because an SQLite connection must
    // not be carried across one.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes, then dies without closing anything.
        rt::LocalStorage storage(File());
        // The signal tells the parent how the write went: SIGKILL after a success, SIGTERM after a
        // failure. SIGKILL can't be caught, so no destructor or exit handler gets to finish the
        // write. The child must never return into the test runner.
        const bool written = storage.Set("save", "after the write returned");
        ::raise(written ? SIGKILL : SIGTERM);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The signal number read below means something only if the child was ended by a signal.
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the child's write failed";

    rt::LocalStorage storage(File());
    ASSERT_TRUE(storage.IsOpen()) << storage.Error();
    EXPECT_EQ(storage.Get("save"), "after the write returned");
}

TEST_F(LocalStorageTest, KeysAreStoredLiterally) {
    // Covers quotes and text that would act as SQL if pasted into a statement, the LIKE wildcards
    // % and _, and a key with a NUL inside.
    const std::vector<std::string> keys = {
        "plain", "it's", "\"quoted\"", "'; DROP TABLE entries; --", "x' OR '1'='1", "%", "_", "", "nul\0inside"s,
        "Quarrs/SaveFile.stash",
    };
    rt::LocalStorage storage(File());
    // Each value carries its key's index, so two keys that were taken for the same one would show
    // up as a wrong value.
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(storage.Set(keys[i], "value " + std::to_string(i)));

    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(storage.Get(keys[i]), "value " + std::to_string(i)) << i;
    EXPECT_EQ(storage.Keys().size(), keys.size());
    EXPECT_FALSE(storage.Has("nul")); // no truncation at the NUL byte
    EXPECT_FALSE(storage.Has("x"));   // no pattern matching
    // As a pattern, "%" would match every key; only one entry may go.
    ASSERT_TRUE(storage.Remove("%"));
    EXPECT_EQ(storage.Keys().size(), keys.size() - 1);
}

// Writes a real database of several pages, then overwrites one of its inner pages.
std::string DatabaseWithDamagedPage(const fs::path& file) {
    {
        // The block closes the database before it is read. Closing the last connection moves the
        // WAL's content into the main file, so the bytes read below are complete.
        rt::LocalStorage storage(file);
        for (int i = 0; i < 200; ++i) EXPECT_TRUE(storage.Set("key" + std::to_string(i), std::string(100, 'v')));
    }
    std::string bytes;
    EXPECT_TRUE(rt::ReadFileText(file, bytes));
    // The damage needs a second page of 4096 bytes to land in. The 200 values of 100 bytes alone
    // take 20000 bytes, well above the 12288 checked here.
    EXPECT_GT(bytes.size(), 3u * 4096u);
    // Overwrites bytes 4104 to 8191, which is the second page without its first 8 bytes. The first
    // page with the file header stays whole, so the damage can't be seen from the header alone.
    for (size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

TEST_F(LocalStorageTest, DamagedFileIsReportedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // An SQLite file starts with these 15 characters and a NUL, 16 bytes in all, so this case
    // passes a check of the signature and fails only on what follows.
    std::string headerThenGarbage = "SQLite format 3"s + '\0' + std::string(200, 'Z');
    const std::vector<Case> cases = {
        {"text file", std::string(300, 'x') + "\nnot a database\n"},
        {"database header then garbage", headerThenGarbage},
        {"database with a damaged page", DatabaseWithDamagedPage(m_dir / "source.db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also removes any side files of the previous case, which could otherwise be taken for
        // part of this database.
        fs::remove_all(m_dir / "damaged");
        const fs::path file = m_dir / "damaged" / "store.db";
        WriteBytes(file, c.bytes);

        rt::LogCapture log;
        rt::LocalStorage storage(file);
        EXPECT_FALSE(storage.IsOpen());
        EXPECT_NE(storage.Error().find(file.string()), std::string::npos) << storage.Error();
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[LocalStorage] " + file.string()), 1);

        // A storage that did not open can still be called: writes and removals report failure, and
        // reads find nothing.
        EXPECT_FALSE(storage.Set("coin", "1"));
        EXPECT_FALSE(storage.Remove("coin"));
        EXPECT_FALSE(storage.Get("coin"));
        EXPECT_TRUE(storage.Keys().empty());
        // Compared after the refused calls as well, so neither opening the file nor trying to
        // write to it may change a byte.
        EXPECT_TRUE(ReadBytes(file) == c.bytes) << "the damaged file was changed";
    }
}

TEST(LocalStorageFaults, SayWhetherTheStorageIsReadOnlyFullOrLocked) {
    using rt::StorageFault;
    // The SQLite code decides first: a busy database counts as locked even with EACCES as the
    // system error. The errno settles only the codes that leave the cause open, so SQLITE_CANTOPEN
    // with EACCES means read-only and a failed write with ENOSPC means full.
    const struct {
        int code, systemErrno;
        StorageFault fault;
        const char* words;
    } cases[] = {
        {SQLITE_READONLY, 0, StorageFault::ReadOnly, "read-only"},
        {SQLITE_READONLY_DIRECTORY, 0, StorageFault::ReadOnly, "read-only"},
        {SQLITE_CANTOPEN, EACCES, StorageFault::ReadOnly, "read-only"},
        {SQLITE_CANTOPEN, EROFS, StorageFault::ReadOnly, "read-only"},
        {SQLITE_IOERR_WRITE, ENOSPC, StorageFault::Full, "full"},
        {SQLITE_FULL, 0, StorageFault::Full, "full"},
        {SQLITE_BUSY, EACCES, StorageFault::Locked, "locked by another process"},
        {SQLITE_LOCKED, 0, StorageFault::Locked, "locked by another process"},
        {SQLITE_NOTADB, 0, StorageFault::Damaged, "damaged"},
        {SQLITE_IOERR_READ, EIO, StorageFault::Other, ""},
        {SQLITE_OK, 0, StorageFault::None, ""},
    };
    for (const auto& c : cases) {
        const StorageFault fault = rt::LocalStorage::Classify(c.code, c.systemErrno);
        EXPECT_EQ(fault, c.fault) << "code " << c.code << ", errno " << c.systemErrno;
        const std::string words(rt::LocalStorage::Explain(fault));
        // An entry without words expects no explanation at all, which is the case for None and
        // Other.
        if (*c.words) {
            EXPECT_NE(words.find(c.words), std::string::npos) << words;
        } else {
            EXPECT_TRUE(words.empty()) << words;
        }
    }
}

TEST_F(LocalStorageTest, ADatabaseLockedByAnotherConnectionIsReportedAsLocked) {
    {
        rt::LocalStorage first(File());
        ASSERT_TRUE(first.IsOpen()) << first.Error();
        ASSERT_TRUE(first.Set("coin", "1"));
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &holder), SQLITE_OK);
    // In WAL mode a writer does not normally keep readers out, so the exclusive locking mode is
    // set as well. The UPDATE writes each value back unchanged, and it relies on the storage's
    // table being called `entries`.
    ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE entries SET value = value;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(holder);
    rt::LogCapture log;
    rt::LocalStorage second(File());
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.LastFault(), rt::StorageFault::Locked);
    EXPECT_NE(second.Error().find("locked by another process"), std::string::npos) << second.Error();
    EXPECT_NE(second.Error().find(File().string()), std::string::npos) << second.Error();
    // In exclusive locking mode the lock outlasts the transaction, so it is the close, not the
    // rollback, that frees the file for the third storage.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    rt::LocalStorage third(File());
    ASSERT_TRUE(third.IsOpen()) << third.Error();
    EXPECT_EQ(third.Get("coin"), "1") << "the locked file was left as it was";
}

TEST_F(LocalStorageTest, DefaultFollowsTheDataDirectoryAfterReset) {
    const fs::path previous = rt::Paths::DataDir();
    // The default storage stays with the file it was opened on, so it must be dropped before the
    // directory change can take effect.
    rt::LocalStorage::ResetDefault();
    rt::Paths::SetDataDir(m_dir / "data");

    rt::LocalStorage& storage = rt::LocalStorage::Default();
    EXPECT_EQ(storage.File(), m_dir / "data" / "localstorage.db");
    EXPECT_EQ(&rt::LocalStorage::Default(), &storage);
    ASSERT_TRUE(storage.Set("k", "v"));

    // `storage` refers to the instance dropped here and must not be used any more. The next
    // Default() opens the file again, so "v" is read from disk.
    rt::LocalStorage::ResetDefault();
    EXPECT_EQ(rt::LocalStorage::Default().Get("k"), "v");

    // Drops the storage inside the test folder before TearDown deletes that folder, and lets later
    // users open theirs in the restored directory.
    rt::LocalStorage::ResetDefault();
    rt::Paths::SetDataDir(previous);
}

} // namespace
