// The rooms on disk: one append-only file of checked records per room, written on the
// server's thread and made durable in batches by a sync thread of its own. Only a bounded
// number of room files is open at once: the rest are opened again when next written.
//
// A room's file rooms/CODE.room is a run of records, each
//    u32 body length (1..4096), u32 CRC-32 of the body, body
// little-endian, whose first byte says what it is:
//    1 header    "BKROOM", u8 version 1, code (6), u32 seed, i64 created (seconds)
//    2 lobby     u8 n, n x (u8 kind, u8 host, u8 name length, name, 32 bytes token hash),
//                i32 upper, i32 lower, u8 flags (1 limits typed, 2 started)
//    3 key       seat, u8 length, key token
//    4 computer  seat
//    5 finished  i64 when (seconds)
// The header comes first; a lobby record follows every lobby change. Nothing is told to a
// client before the record that says it is durable, and a record that could not be written
// changes nothing, so every record after it is whole and applies. Loading reads records up
// to the first short or bad one: a tail torn by a crash was never durable, so nothing was
// sent on from it, and it is cut. A bad record with more after it is not a crash's: the
// file as it was is kept aside before the cut.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "keys/key_token.h"
#include "server/room.h"

namespace server {

inline constexpr std::size_t max_record_body = 4096;

// The largest records of each kind, as framed on disk.
inline constexpr std::size_t max_entry_record = 8 + 3 + keys::max_key_token;
inline constexpr std::size_t max_lobby_record =
    8 + 2 + net::max_seats * (3 + net::max_name + 32) + 9;
static_assert(max_lobby_record <= 8 + max_record_body);
// Lobby records a room may write in all: a real lobby makes a few dozen changes, and a host
// who sends changes without end is refused past this, long before the file's cap.
inline constexpr std::size_t max_lobby_bytes = 1u << 20;
// A room's file holds its header, its lobby records and a full log with its end: a room can
// reach the log's length, never this cap (about 19 MB).
inline constexpr std::size_t max_room_file =
    64 + max_lobby_bytes + max_log_entries * max_entry_record + 64;
// Files up to this size are read at load: those kept by older servers, whose cap was 64 MiB.
inline constexpr std::size_t max_room_file_read = std::max<std::size_t>(64u << 20, max_room_file);
// Room files open at once; the least recently written is closed past it.
inline constexpr std::size_t default_open_room_files = 256;

struct StoreLimits {
    std::size_t file_bytes = max_room_file;
    std::size_t lobby_bytes = max_lobby_bytes;
    std::size_t open_files = default_open_room_files;
};

// The bytes of one record around `body`.
std::vector<uint8_t> frame_record(const std::vector<uint8_t>& body);
std::vector<uint8_t> header_record(const Room& room);
std::vector<uint8_t> lobby_record(const Room& room);
std::vector<uint8_t> entry_record(const LogEntry& e);
std::vector<uint8_t> finished_record(int64_t at_s);
// Whether `records` begins with a lobby record.
bool is_lobby_record(const std::vector<uint8_t>& records);

// A room read back from its file's bytes, and how many of them were good records.
struct ParsedRoom {
    bool header_ok = false;
    Room room;
    std::size_t good_bytes = 0;
    std::size_t lobby_bytes = 0; // of lobby records among the good ones
    // What follows the good records is a tail a crash tore (never durable), not a bad record
    // with more after it.
    bool torn_tail = true;
};
ParsedRoom parse_room_file(const std::vector<uint8_t>& bytes);

// What an append came to: written (not yet durable), refused as the room's file is full (its
// lobby allowance or its cap), or failed (the disk's error). The file is as it was unless
// written.
struct Appended {
    enum class Status { written, full, failed };
    Status status = Status::written;
    std::string error;
    explicit operator bool() const { return status == Status::written; }
};

class RoomStore {
  public:
    using Log = std::function<void(const std::string&)>;
    // Called on the sync thread once what was written before the call is durable (true), or
    // could not be made so (false: the file's last records may or may not be on disk).
    using Done = std::function<void(bool durable)>;

    // `folder` is the rooms folder (made when missing, with its parents, for the user alone).
    RoomStore(std::string folder, Log log, StoreLimits limits = {});
    ~RoomStore(); // every pending sync is done first
    RoomStore(const RoomStore&) = delete;
    RoomStore& operator=(const RoomStore&) = delete;

    // Makes the folder and starts the sync thread: empty when done, else why not.
    std::string open();
    // Every room in the folder, torn tails cut off; rooms come back with no seat held. A file
    // whose bytes are not a room's is set aside as NAME.bad-REASON-TIME, never over another,
    // and logged. A file that cannot be read (out of descriptors, a disk error) says nothing
    // of its bytes: that throws std::runtime_error, and nothing is set aside for it.
    std::vector<Room> load_all();

    // Empty when written (not yet durable), else why not; a failed write leaves no file.
    std::string create(const Room& room);
    Appended append(const net::RoomCode& code, const std::vector<uint8_t>& record);
    // `done` runs (on the sync thread) once the room's file is durable as written so far.
    void sync(const net::RoomCode& code, Done done);
    void remove(const net::RoomCode& code);
    // The room is no longer written here; its file stays as it is.
    void forget(const net::RoomCode& code);
    // Waits until every sync asked for is done.
    void flush();

    // The call that makes a file durable, fdatasync(2) unless a test stands in a failing one.
    using SyncFile = int (*)(int fd);
    void sync_with(SyncFile f) { sync_file_ = f; }

    const std::string& folder() const { return folder_; }
    const StoreLimits& limits() const { return limits_; }
    std::size_t open_files() const { return open_.size(); }

  private:
    struct File;
    struct Pending {
        std::shared_ptr<File> file;
        Done done;
    };
    // A room's file as the server's thread knows it; open only while in the cache.
    struct Entry {
        std::string path;
        std::size_t size = 0, lobby_bytes = 0;
        bool damaged = false; // a part written could not be taken back: no more appends
        std::shared_ptr<File> file;
        std::weak_ptr<File> last; // closed, and still alive while a sync holds it
        bool listed = false;      // in open_, at `used`
        std::list<std::string>::iterator used;
    };
    void sync_loop();
    void sync_files(const std::vector<File*>& files);
    std::string path_of(const net::RoomCode& code) const;
    // Renames `name` aside; with `copy` it stays and a copy goes aside instead.
    void set_aside(const std::string& name, const std::string& reason, const std::string& why,
                   bool copy = false);
    // The entry's file, opened (and the cache kept to its bound) when it is not; else why not.
    File* open_entry(const std::string& code, Entry& e, std::string& error);
    void touch(const std::string& code, Entry& e);
    void close_entry(Entry& e);
    void keep_cache_bound(const std::string& keep);

    std::string folder_;
    Log log_;
    StoreLimits limits_;
    std::map<std::string, Entry> files_; // by code; the server's thread only
    std::list<std::string> open_;        // codes of open files, the latest written first

    std::atomic<SyncFile> sync_file_{::fdatasync};
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Pending> pending_;
    bool busy_ = false, stopping_ = false;
    std::thread sync_thread_;
};

} // namespace server
