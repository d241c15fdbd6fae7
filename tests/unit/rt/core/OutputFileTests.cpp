// Output files (screenshots): a regular file or a new one is written; anything else is refused at
// once, without blocking and without touching it.
#include "rt/core/OutputFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder.
        // Leftovers under the same name are removed first.
        m_dir = fs::temp_directory_path() / ("outputfile-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the removal does not throw, so a failed clean-up does not fail the
        // test.
        fs::remove_all(m_dir, ec);
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path m_dir;
};

const std::uint8_t kBytes[] = {'p', 'n', 'g'};

TEST_F(OutputFileTest, ANewOrRegularFileIsWrittenAnythingElseIsRefusedUntouched) {
    // Nothing reads from this FIFO, so a plain open for writing would block and hang the test.
    ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0600), 0);
    fs::create_directory(m_dir / "folder");
    fs::create_symlink(m_dir / "fifo", m_dir / "link-to-fifo");
    // Longer than the three bytes written over it: without truncation the file would read back as
    // "pngolder, longer picture".
    std::ofstream(m_dir / "old.png") << "an older, longer picture";
    const struct {
        const char* name;
        const char* fault; // empty: written
    } cases[] = {
        {"fifo", "the path is not a regular file (a FIFO)"},
        {"link-to-fifo", "the path is not a regular file (a FIFO)"},
        {"folder", "the path is not a regular file (a directory)"},
        {"new/sub/shot.png", ""},
        {"old.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = m_dir / c.name;
        std::string fault;
        // For new/sub/shot.png the folders do not exist yet, so the call has to create them too.
        const bool written = rt::WriteOutputFile(file, kBytes, fault);
        if (*c.fault == '\0') {
            EXPECT_TRUE(written) << fault;
            EXPECT_EQ(Read(file), "png");
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(fault, c.fault);
        // symlink_status does not follow links, so for link-to-fifo this asks whether the link
        // itself is still there.
        EXPECT_TRUE(fs::exists(fs::symlink_status(file))) << "left where it was";
    }
    EXPECT_TRUE(fs::is_fifo(m_dir / "fifo"));
    std::string fault;
    EXPECT_FALSE(rt::WriteOutputFile("/dev/null", kBytes, fault));
    EXPECT_EQ(fault, "the path is not a regular file (a character device)");
}

} // namespace
