// The rooms on disk: one append-only file of checked records per room, written on the
// server's thread and made durable in batches by a sync thread of its own.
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
// The header comes first; a lobby record follows every lobby change. Loading reads records
// up to the first short or bad one and cuts the file there: a record torn by a crash was
// never made durable, so nothing was sent on from it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/room.h"

namespace server {

inline constexpr std::size_t max_room_file = 64u << 20;
inline constexpr std::size_t max_record_body = 4096;

// The bytes of one record around `body`.
std::vector<uint8_t> frame_record(const std::vector<uint8_t>& body);
std::vector<uint8_t> header_record(const Room& room);
std::vector<uint8_t> lobby_record(const Room& room);
std::vector<uint8_t> entry_record(const LogEntry& e);
std::vector<uint8_t> finished_record(int64_t at_s);

// A room read back from its file's bytes, and how many of them were good records.
struct ParsedRoom {
    bool header_ok = false;
    Room room;
    std::size_t good_bytes = 0;
};
ParsedRoom parse_room_file(const std::vector<uint8_t>& bytes);

class RoomStore {
  public:
    using Log = std::function<void(const std::string&)>;
    // Called on the sync thread once what was written before the call is durable.
    using Done = std::function<void()>;

    // `folder` is the rooms folder (made when missing, with its parents, for the user alone).
    RoomStore(std::string folder, Log log);
    ~RoomStore(); // every pending sync is done first
    RoomStore(const RoomStore&) = delete;
    RoomStore& operator=(const RoomStore&) = delete;

    // Makes the folder and starts the sync thread: empty when done, else why not.
    std::string open();
    // Every room in the folder; bad files are moved aside to NAME.bad and logged, torn tails
    // cut off. Rooms come back with no seat held.
    std::vector<Room> load_all();

    // Each returns empty when written (not yet durable), else why not; a failed write
    // leaves the file as it was.
    std::string create(const Room& room);
    std::string append(const net::RoomCode& code, const std::vector<uint8_t>& record);
    // `done` runs (on the sync thread) once the room's file is durable as written so far.
    void sync(const net::RoomCode& code, Done done);
    void remove(const net::RoomCode& code);
    // Waits until every sync asked for is done.
    void flush();

    const std::string& folder() const { return folder_; }

  private:
    struct File;
    struct Pending {
        std::shared_ptr<File> file;
        Done done;
    };
    void sync_loop();
    void sync_files(const std::vector<File*>& files);
    std::string path_of(const net::RoomCode& code) const;
    void set_aside(const std::string& name, const std::string& why);
    std::shared_ptr<File> open_for_append(const std::string& path, std::size_t size,
                                          std::string& error);

    std::string folder_;
    Log log_;
    std::map<std::string, std::shared_ptr<File>> files_; // by code; the server's thread only

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::vector<Pending> pending_;
    bool busy_ = false, stopping_ = false;
    std::thread sync_thread_;
};

} // namespace server
