#pragma once
// One game per data directory. Two processes writing one save would each overwrite the other's
// progress with what it last read; the first game takes an exclusive lock on "<dir>/game.lock"
// and holds it until it exits (the system drops it when the process dies, however it dies), and
// a second one is refused.

#include <filesystem>
#include <memory>
#include <string>

namespace rt {

class DataDirLock {
public:
    enum class Outcome { Taken, Busy, Unavailable };

    // Takes the lock of `dir`, creating the folder and the lock file when missing. Busy: another
    // process holds it. Unavailable: the lock file cannot be made (a read-only folder); `fault`
    // says why, and the caller may run on, since nothing can be written there either.
    static Outcome Take(const std::filesystem::path& dir, std::unique_ptr<DataDirLock>& lock, std::string& fault);

    static constexpr const char* FileName = "game.lock";

    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

private:
    explicit DataDirLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace rt
