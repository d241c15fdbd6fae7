// Local storage: values survive reopening and a killed process, keys are taken literally, and a
// file that is not a sound database is reported and left untouched.
#include "rt/core/Log.h"
#include "rt/core/Paths.h"
#include "rt/core/Resources.h"
#include "rt/device/LocalStorage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class LocalStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = rt::Paths::DataDir() / "LocalStorageTest" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path File() const { return m_dir / "store.db"; }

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
    EXPECT_TRUE(storage.Set("blob", "a\0b\xff"s));
    EXPECT_TRUE(storage.Set("empty", ""));
    EXPECT_TRUE(fs::exists(File().string() + "-wal")) << "the storage writes through a WAL";

    EXPECT_EQ(storage.Get("coin"), "25");
    EXPECT_EQ(storage.Get("blob"), "a\0b\xff"s);
    EXPECT_EQ(storage.Get("empty"), "");
    EXPECT_TRUE(storage.Has("empty"));
    EXPECT_EQ(storage.Keys(), (std::vector<std::string>{"blob", "coin", "empty"}));

    EXPECT_TRUE(storage.Remove("coin"));
    EXPECT_TRUE(storage.Remove("coin")); // absent: still no fault
    EXPECT_FALSE(storage.Has("coin"));
    EXPECT_EQ(storage.Keys(), (std::vector<std::string>{"blob", "empty"}));
}

TEST_F(LocalStorageTest, ValuesSurviveReopening) {
    {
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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes, then dies without closing anything.
        rt::LocalStorage storage(File());
        const bool written = storage.Set("save", "after the write returned");
        ::raise(written ? SIGKILL : SIGTERM);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL) << "the child's write failed";

    rt::LocalStorage storage(File());
    ASSERT_TRUE(storage.IsOpen()) << storage.Error();
    EXPECT_EQ(storage.Get("save"), "after the write returned");
}

TEST_F(LocalStorageTest, KeysAreStoredLiterally) {
    const std::vector<std::string> keys = {
        "plain", "it's", "\"quoted\"", "'; DROP TABLE entries; --", "x' OR '1'='1", "%", "_", "", "nul\0inside"s,
        "Quarrs/SaveFile.stash",
    };
    rt::LocalStorage storage(File());
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(storage.Set(keys[i], "value " + std::to_string(i)));

    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(storage.Get(keys[i]), "value " + std::to_string(i)) << i;
    EXPECT_EQ(storage.Keys().size(), keys.size());
    EXPECT_FALSE(storage.Has("nul")); // no truncation at the NUL byte
    EXPECT_FALSE(storage.Has("x"));   // no pattern matching
    ASSERT_TRUE(storage.Remove("%"));
    EXPECT_EQ(storage.Keys().size(), keys.size() - 1);
}

// Writes a real database of several pages, then overwrites one of its inner pages.
std::string DatabaseWithDamagedPage(const fs::path& file) {
    {
        rt::LocalStorage storage(file);
        for (int i = 0; i < 200; ++i) EXPECT_TRUE(storage.Set("key" + std::to_string(i), std::string(100, 'v')));
    }
    std::string bytes;
    EXPECT_TRUE(rt::ReadFileText(file, bytes));
    EXPECT_GT(bytes.size(), 3u * 4096u);
    for (size_t i = 4096 + 8; i < 2 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
    return bytes;
}

TEST_F(LocalStorageTest, DamagedFileIsReportedAndLeftAsItWas) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string headerThenGarbage = "SQLite format 3"s + '\0' + std::string(200, 'Z');
    const std::vector<Case> cases = {
        {"text file", std::string(300, 'x') + "\nnot a database\n"},
        {"database header then garbage", headerThenGarbage},
        {"database with a damaged page", DatabaseWithDamagedPage(m_dir / "source.db")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir / "damaged");
        const fs::path file = m_dir / "damaged" / "store.db";
        WriteBytes(file, c.bytes);

        rt::LogCapture log;
        rt::LocalStorage storage(file);
        EXPECT_FALSE(storage.IsOpen());
        EXPECT_NE(storage.Error().find(file.string()), std::string::npos) << storage.Error();
        EXPECT_EQ(log.Count(rt::LogLevel::Error, "[LocalStorage] " + file.string()), 1);

        EXPECT_FALSE(storage.Set("coin", "1"));
        EXPECT_FALSE(storage.Remove("coin"));
        EXPECT_FALSE(storage.Get("coin"));
        EXPECT_TRUE(storage.Keys().empty());
        EXPECT_TRUE(ReadBytes(file) == c.bytes) << "the damaged file was changed";
    }
}

TEST_F(LocalStorageTest, DefaultFollowsTheDataDirectoryAfterReset) {
    const fs::path previous = rt::Paths::DataDir();
    rt::LocalStorage::ResetDefault();
    rt::Paths::SetDataDir(m_dir / "data");

    rt::LocalStorage& storage = rt::LocalStorage::Default();
    EXPECT_EQ(storage.File(), m_dir / "data" / "localstorage.db");
    EXPECT_EQ(&rt::LocalStorage::Default(), &storage);
    ASSERT_TRUE(storage.Set("k", "v"));

    rt::LocalStorage::ResetDefault();
    EXPECT_EQ(rt::LocalStorage::Default().Get("k"), "v");

    rt::LocalStorage::ResetDefault();
    rt::Paths::SetDataDir(previous);
}

} // namespace
