/*
 * Opens or creates the lock file and asks for an exclusive flock without waiting. The open
 * descriptor then carries the lock: the returned object owns it, and its destructor closes it.
 */
#include "rt/device/DataDirLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace rt {

DataDirLock::Outcome DataDirLock::Take(const std::filesystem::path& dir, std::unique_ptr<DataDirLock>& lock, std::string& fault) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / FileName;
    // O_CLOEXEC keeps a program started by the game from inheriting the lock; O_NOFOLLOW refuses a
    // symbolic link under this name.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        fault = "cannot open " + file.string() + ": " + std::strerror(errno);
        return Outcome::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept first, since close may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            fault = "another game is using the data directory " + dir.string();
            return Outcome::Busy;
        }
        fault = "cannot lock " + file.string() + ": " + std::strerror(error);
        return Outcome::Unavailable;
    }
    lock.reset(new DataDirLock(fd));
    return Outcome::Taken;
}

DataDirLock::~DataDirLock() {
    if (m_fd >= 0) ::close(m_fd);
}

} // namespace rt
