/*
 * Replaces a regular file's contents with a byte span through POSIX calls, or creates the file.
 * The target's type is judged by path before opening and again by descriptor after it; only then
 * is old content cut and the bytes written. Each failure fills the fault text and returns false.
 */
#include "rt/core/OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {
namespace {

const char* Kind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

} // namespace

bool WriteOutputFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& fault) {
    const auto refuse = [&fault](const std::string& why) {
        fault = "the path " + why;
        return false;
    };
    struct stat before {};
    const bool existed = ::stat(file.c_str(), &before) == 0;
    if (existed && !S_ISREG(before.st_mode)) return refuse(std::string("is not a regular file (") + Kind(before.st_mode) + ")");
    std::error_code ec;
    // The error code only keeps this from throwing: if the folder is still missing, the open below
    // fails and gives the reason.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);

    // O_NONBLOCK: should the path turn into a FIFO after the check, opening fails at once instead
    // of waiting for a reader; fstat then judges what was actually opened.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return refuse(std::string("cannot be opened for writing (") + std::strerror(errno) + ")");
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return refuse(std::string("is not a regular file (") + Kind(opened.st_mode) + ")");
    }
    // Cut here, not with O_TRUNC at open, so nothing is truncated before the descriptor's type is
    // known.
    bool ok = ::ftruncate(fd, 0) == 0;
    int error = ok ? 0 : errno;
    // A write may take fewer bytes than asked: if 4 of 10 go out, the next starts at offset 4 with
    // 6 left.
    for (size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closing can report a delayed write error; an earlier error keeps precedence.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (!existed) std::filesystem::remove(file, ec);
        fault = std::string("cannot write the file (") + std::strerror(error) + ")";
        return false;
    }
    return true;
}

} // namespace rt
