// Files the program writes and reads beside the player's own: the kept game, the window's
// settings, dumps and screenshots. Every one is replaced whole or not at all, and reading
// never blocks or runs away on whatever someone else placed at a name (a FIFO, a device, a
// symlink to a huge file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace files {

// Writes every byte of `bytes` to `fd`, across short writes and signals: 0 when done, else
// the errno of the failure (ENOSPC for a write that wrote nothing).
int write_all(int fd, std::span<const uint8_t> bytes);

// Replaces `path` with `bytes` so that a crash or a power cut at any moment leaves either
// the old file or the new one: a temporary file of a unique name in the same folder (made
// anew, never opened through a link or over something already there), fsync, rename, fsync
// of the folder. Empty when done, else why not (the path and the reason).
// `mode` is the new file's permissions before the umask: the player's own files are his
// alone, outputs he named get the usual ones.
std::string replace_file(const std::string& path, std::span<const uint8_t> bytes,
                         unsigned mode = 0600);

enum class ReadStatus { ok, missing, not_regular, too_large, failed };

struct ReadResult {
    ReadStatus status = ReadStatus::failed;
    std::vector<uint8_t> bytes;
    std::string error; // why not, in a few words (ok: empty)
};

enum class Accept {
    regular, // a file of the state or settings folder: anything else is refused at once
    stream,  // a file the player named, which may be a pipe (--keys=/dev/stdin)
};

// Reads a whole file of at most `max_bytes`; more is refused as too_large without reading
// on (a device that never ends, a sparse file of gigabytes). With Accept::regular a FIFO, a
// device or a folder at the name is refused without waiting on it.
ReadResult read_file(const std::string& path, std::size_t max_bytes, Accept accept);

// An output a player named (a dump, a screenshot): a regular file or a new name is replaced
// as above, so a failed write leaves no empty or partial file behind; a device, a FIFO or a
// name of one of the program's own open files (/dev/stdout, also when it was sent to a file)
// is written directly, after what is already there. Every write and the close are checked. Empty when
// done, else why not.
std::string write_output_file(const std::string& path, std::span<const uint8_t> bytes);
std::string write_output_file(const std::string& path, const std::string& text);

// The lock that makes one program at a time the keeper of a folder: an advisory lock
// (flock) on `path`, held until the object goes. The file is made when missing and is never
// removed (removing a lock file races with the next taker).
class FolderLock {
  public:
    enum class Result { held, busy, failed };

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock(FolderLock&& o) noexcept;
    FolderLock& operator=(FolderLock&& o) noexcept;
    ~FolderLock();

    // Takes the lock without waiting: held, busy (another program holds it; `holder` is its
    // process number when it wrote one, else 0), or failed (`error` says why).
    Result try_lock(const std::string& path, long& holder, std::string& error);
    bool held() const { return fd_ >= 0; }
    void release();

  private:
    int fd_ = -1;
};

} // namespace files
