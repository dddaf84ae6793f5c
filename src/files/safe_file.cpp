// Whole-or-nothing replacement, bounded reads that never wait on a FIFO, and the folder lock.
#include "files/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace files {

namespace {

std::string because(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A name no other writer uses: two programs replacing the same file each get their own,
// and a name someone placed beforehand is skipped (O_EXCL), never written through.
int make_temp(const std::string& path, unsigned mode, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u-%llx", static_cast<long>(::getpid()),
                      counter.fetch_add(1), (ticks >> 4) & 0xFFFFFFull);
        temp = path + suffix;
        const int fd = ::open(temp.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                              static_cast<mode_t>(mode));
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// /dev/stdout and its kin: names of this program's own open files, which the shell may have
// sent to a file that must be written, not replaced.
bool names_a_descriptor(const std::string& path) {
    const auto starts = [&](const char* prefix) { return path.rfind(prefix, 0) == 0; };
    return path == "/dev/stdout" || path == "/dev/stderr" || starts("/dev/fd/") ||
           (starts("/proc/") && path.find("/fd/") != std::string::npos);
}

} // namespace

int write_all(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string replace_file(const std::string& path, std::span<const uint8_t> bytes, unsigned mode) {
    std::string temp;
    const int fd = make_temp(path, mode, temp);
    if (fd < 0) return because(path, errno);
    int error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return because(path, error);
    }
    if (error != 0) {
        ::unlink(temp.c_str());
        return because(path, error);
    }
    // The rename itself is on disk only once the folder is.
    const int dfd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

ReadResult read_file(const std::string& path, std::size_t max_bytes, Accept accept) {
    ReadResult r;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (accept == Accept::regular ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        r.status = errno == ENOENT ? ReadStatus::missing : ReadStatus::failed;
        r.error = std::strerror(errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        r.error = std::strerror(errno);
        ::close(fd);
        return r;
    }
    if (S_ISDIR(st.st_mode) || (accept == Accept::regular && !S_ISREG(st.st_mode))) {
        r.status = ReadStatus::not_regular;
        r.error = S_ISDIR(st.st_mode) ? "a folder" : "not a regular file";
        ::close(fd);
        return r;
    }
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > max_bytes) {
        r.status = ReadStatus::too_large;
        ::close(fd);
        return r;
    }
    if (S_ISREG(st.st_mode)) r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.error = std::strerror(errno);
            r.bytes.clear();
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        if (r.bytes.size() + static_cast<std::size_t>(n) > max_bytes) {
            r.status = ReadStatus::too_large;
            r.bytes.clear();
            ::close(fd);
            return r;
        }
        r.bytes.insert(r.bytes.end(), buf, buf + n);
    }
    ::close(fd);
    r.status = ReadStatus::ok;
    return r;
}

std::string write_output_file(const std::string& path, std::span<const uint8_t> bytes) {
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return path + ": it is a folder";
    // A device, a pipe or one of the program's own open files (/dev/stdout, also when the
    // shell sent it to a file): nothing to replace, only to write, after what is there.
    const bool stream = names_a_descriptor(path);
    if ((exists && !S_ISREG(st.st_mode)) || (exists && stream)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return because(path, errno);
        int error = write_all(fd, bytes);
        if (::close(fd) != 0 && error == 0) error = errno;
        return error == 0 ? std::string{} : because(path, error);
    }
    // A link the player made stays a link: the file it names is the one replaced.
    std::string target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        }
    }
    return replace_file(target, bytes, 0666);
}

std::string write_output_file(const std::string& path, const std::string& text) {
    return write_output_file(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

FolderLock::FolderLock(FolderLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

FolderLock& FolderLock::operator=(FolderLock&& o) noexcept {
    if (this != &o) {
        release();
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
}

FolderLock::~FolderLock() {
    release();
}

void FolderLock::release() {
    if (fd_ < 0) return;
    // No number of a program that is gone is left for the next one to show.
    (void)!::ftruncate(fd_, 0);
    ::close(fd_); // closing the last descriptor lets the lock go
    fd_ = -1;
}

FolderLock::Result FolderLock::try_lock(const std::string& path, long& holder,
                                        std::string& error) {
    release();
    holder = 0;
    const int fd = ::open(path.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        error = errno == ELOOP ? path + ": a link, not a lock file" : because(path, errno);
        return Result::failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
        ::close(fd);
        return Result::failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int e = errno;
        if (e == EWOULDBLOCK) {
            char text[24] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            if (n > 0) {
                const long pid = std::strtol(text, nullptr, 10);
                holder = pid > 0 && pid < LONG_MAX ? pid : 0;
            }
            ::close(fd);
            return Result::busy;
        }
        error = because(path, e);
        ::close(fd);
        return Result::failed;
    }
    // Who holds it, for the message another program shows; only a hint, never trusted.
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(fd, 0) == 0 && n > 0)
        (void)!::pwrite(fd, text, static_cast<std::size_t>(n), 0);
    fd_ = fd;
    return Result::held;
}

} // namespace files
