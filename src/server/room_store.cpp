// Room files: records with a length and a CRC-32, loading that stops at the first bad one,
// and the sync thread that makes a batch of room files durable with one pass of fdatasync.
#include "server/room_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/bytes.h"
#include "files/checksums.h"
#include "files/folders.h"
#include "files/safe_file.h"
#include "keys/key_token.h"

namespace server {

namespace {

enum RecordType : uint8_t { header = 1, lobby = 2, key = 3, computer = 4, finished = 5 };
constexpr char magic[] = "BKROOM";
constexpr uint8_t file_version = 1;

void put_text(files::ByteWriter& w, const std::string& s) {
    w.u8(static_cast<uint8_t>(s.size()));
    w.bytes(s.data(), s.size());
}

std::string text(std::span<const uint8_t> b) {
    return std::string(b.begin(), b.end());
}

std::string get_text(files::ByteReader& r) {
    return text(r.take(r.u8()));
}

// A body begins with its type; room enough is kept from the start (this also spares GCC 12 a
// false -Wstringop-overflow on a first push_back).
std::vector<uint8_t> body_of(uint8_t type) {
    std::vector<uint8_t> b;
    b.reserve(256);
    b.push_back(type);
    return b;
}

// A person's seat has a name as the wire takes it; a computer's may have none.
bool good_name(const std::string& name, bool computer) {
    return name.empty() ? computer : net::is_seat_name(name);
}

// Applies one record to the room; false when it makes no sense there.
bool apply(files::ByteReader& r, uint8_t type, Room& room) {
    switch (type) {
    case lobby: {
        const uint8_t n = r.u8();
        if (n > net::max_seats) return false;
        std::vector<Seat> seats;
        for (uint8_t i = 0; i < n && r.ok(); ++i) {
            Seat s;
            const uint8_t kind = r.u8();
            const uint8_t host = r.u8();
            s.name = get_text(r);
            r.bytes(s.token_hash.data(), s.token_hash.size());
            if (!r.ok() || kind > 1 || host > 1) return false;
            s.kind = static_cast<net::SeatKind>(kind);
            s.host = host == 1;
            if (!good_name(s.name, s.kind == net::SeatKind::computer)) return false;
            seats.push_back(std::move(s));
        }
        const int32_t upper = r.i32();
        const int32_t lower = r.i32();
        const uint8_t flags = r.u8();
        if (!r.at_end() || (flags & ~3u) != 0 || seats.size() < room.seats().size()) return false;
        room.restore_lobby(std::move(seats), upper, lower, (flags & 1) != 0, (flags & 2) != 0);
        return true;
    }
    case key: {
        LogEntry e{LogEntry::Kind::key, r.u8(), {}};
        e.key = get_text(r);
        if (!r.at_end() || e.seat >= room.seats().size() || !keys::is_key_token(e.key) ||
            room.log().size() >= max_log_entries)
            return false;
        room.restore_entry(std::move(e));
        return true;
    }
    case computer: {
        LogEntry e{LogEntry::Kind::computer, r.u8(), {}};
        if (!r.at_end() || e.seat >= room.seats().size() || room.log().size() >= max_log_entries)
            return false;
        room.restore_entry(std::move(e));
        return true;
    }
    case finished: {
        const int64_t at = r.i64();
        if (!r.at_end()) return false;
        room.restore_finished(at);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::vector<uint8_t> frame_record(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    out.reserve(8 + body.size());
    files::ByteWriter w(out);
    w.u32(static_cast<uint32_t>(body.size()));
    w.u32(files::crc32(body));
    w.bytes(body);
    return out;
}

std::vector<uint8_t> header_record(const Room& room) {
    std::vector<uint8_t> b = body_of(header);
    files::ByteWriter w(b);
    w.bytes(magic, 6);
    w.u8(file_version);
    w.bytes(room.code().text().data(), room.code().text().size());
    w.u32(room.seed());
    w.i64(room.created_s());
    return frame_record(b);
}

std::vector<uint8_t> lobby_record(const Room& room) {
    std::vector<uint8_t> b = body_of(lobby);
    files::ByteWriter w(b);
    w.u8(static_cast<uint8_t>(room.seats().size()));
    for (const Seat& s : room.seats()) {
        w.u8(static_cast<uint8_t>(s.kind));
        w.u8(s.host ? 1 : 0);
        put_text(w, s.name);
        w.bytes(s.token_hash);
    }
    w.i32(room.upper());
    w.i32(room.lower());
    w.u8(static_cast<uint8_t>((room.limits_typed() ? 1 : 0) | (room.started() ? 2 : 0)));
    return frame_record(b);
}

std::vector<uint8_t> entry_record(const LogEntry& e) {
    std::vector<uint8_t> b = body_of(e.kind == LogEntry::Kind::key ? key : computer);
    files::ByteWriter w(b);
    w.u8(e.seat);
    if (e.kind == LogEntry::Kind::key) put_text(w, e.key);
    return frame_record(b);
}

std::vector<uint8_t> finished_record(int64_t at_s) {
    std::vector<uint8_t> b = body_of(finished);
    files::ByteWriter(b).i64(at_s);
    return frame_record(b);
}

ParsedRoom parse_room_file(const std::vector<uint8_t>& bytes) {
    ParsedRoom out;
    const std::span<const uint8_t> all(bytes);
    std::size_t at = 0;
    bool first = true;
    while (all.size() - at >= 8) {
        files::ByteReader head(all.subspan(at, 8));
        const uint32_t length = head.u32();
        const uint32_t crc = head.u32();
        if (length == 0 || length > max_record_body || all.size() - at - 8 < length) break;
        const std::span<const uint8_t> body = all.subspan(at + 8, length);
        if (files::crc32(body) != crc) break;
        files::ByteReader r(body.subspan(1));
        if (first) {
            if (body[0] != header || text(r.take(6)) != magic || r.u8() != file_version) break;
            const auto code = net::RoomCode::parse_exact(text(r.take(net::RoomCode::length)));
            const uint32_t seed = r.u32();
            const int64_t created = r.i64();
            if (!code || !r.at_end()) break;
            out.room = Room(*code, seed, created);
            out.header_ok = true;
            first = false;
        } else if (!apply(r, body[0], out.room)) {
            break;
        }
        at += 8 + length;
        out.good_bytes = at;
    }
    return out;
}

struct RoomStore::File {
    explicit File(int f) : fd(f) {}
    ~File() {
        if (fd >= 0) ::close(fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd;
    std::size_t size = 0;
    std::atomic<bool> new_name{false}; // its folder entry still needs an fsync
    std::atomic<bool> in_batch{false}; // already in the batch being made durable
    std::string path;
};

RoomStore::RoomStore(std::string folder, Log log) : folder_(std::move(folder)), log_(std::move(log)) {}

RoomStore::~RoomStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sync_thread_.joinable()) sync_thread_.join();
}

std::string RoomStore::open() {
    const std::string made = files::make_state_dir(folder_);
    struct stat st {};
    if (lstat(folder_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "cannot use the folder " + folder_ + ": " +
               (!made.empty() ? made : std::string("it is not a folder"));
    if (access(folder_.c_str(), W_OK | X_OK) != 0)
        return "cannot use the folder " + folder_ + ": " + std::strerror(errno);
    if (!sync_thread_.joinable()) sync_thread_ = std::thread([this] { sync_loop(); });
    return {};
}

std::string RoomStore::path_of(const net::RoomCode& code) const {
    return folder_ + "/" + std::string(code.text()) + ".room";
}

void RoomStore::set_aside(const std::string& name, const std::string& why) {
    const std::string from = folder_ + "/" + name;
    const std::string to = from + ".bad";
    if (::rename(from.c_str(), to.c_str()) == 0)
        log_("room file " + name + " set aside as " + name + ".bad: " + why);
    else
        log_("room file " + name + " is unusable (" + why + ") and cannot be set aside: " +
             std::strerror(errno));
}

std::shared_ptr<RoomStore::File> RoomStore::open_for_append(const std::string& path,
                                                            std::size_t size, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    auto f = std::make_shared<File>(fd);
    f->size = size;
    f->path = path;
    return f;
}

std::vector<Room> RoomStore::load_all() {
    std::vector<Room> rooms;
    std::vector<std::string> names;
    if (DIR* d = opendir(folder_.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() == net::RoomCode::length + 5 && name.ends_with(".room"))
                names.push_back(name);
        }
        closedir(d);
    }
    for (const std::string& name : names) {
        const std::string path = folder_ + "/" + name;
        const auto code = net::RoomCode::parse_exact(name.substr(0, net::RoomCode::length));
        if (!code) {
            set_aside(name, "not a room code");
            continue;
        }
        files::ReadResult read = files::read_file(path, max_room_file, files::Accept::regular);
        if (read.status != files::ReadStatus::ok) {
            set_aside(name, read.status == files::ReadStatus::too_large
                                ? "larger than " + std::to_string(max_room_file >> 20) + " MB"
                                : read.error);
            continue;
        }
        ParsedRoom parsed = parse_room_file(read.bytes);
        if (!parsed.header_ok || !(parsed.room.code() == *code)) {
            set_aside(name, "no room header");
            continue;
        }
        if (parsed.good_bytes < read.bytes.size()) {
            // A torn or bad tail: cut, so that the next record follows the last good one.
            if (::truncate(path.c_str(), static_cast<off_t>(parsed.good_bytes)) != 0) {
                set_aside(name, std::string("cannot cut its torn tail: ") + std::strerror(errno));
                continue;
            }
            log_("room " + name.substr(0, 6) + ": cut " +
                 std::to_string(read.bytes.size() - parsed.good_bytes) +
                 " bytes of a torn record");
        }
        std::string error;
        auto f = open_for_append(path, parsed.good_bytes, error);
        if (!f) {
            set_aside(name, error);
            continue;
        }
        if (parsed.good_bytes < read.bytes.size()) ::fdatasync(f->fd);
        files_[std::string(code->text())] = f;
        struct stat st {};
        if (::fstat(f->fd, &st) == 0) parsed.room.touch(static_cast<int64_t>(st.st_mtime));
        rooms.push_back(std::move(parsed.room));
    }
    return rooms;
}

std::string RoomStore::create(const Room& room) {
    const std::string path = path_of(room.code());
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return "cannot make " + path + ": " + std::strerror(errno);
    auto f = std::make_shared<File>(fd);
    f->path = path;
    f->new_name = true;
    std::vector<uint8_t> bytes = header_record(room);
    const std::vector<uint8_t> l = lobby_record(room);
    bytes.insert(bytes.end(), l.begin(), l.end());
    if (const int err = files::write_all(fd, bytes); err != 0) {
        ::unlink(path.c_str());
        return "cannot write " + path + ": " + std::strerror(err);
    }
    f->size = bytes.size();
    files_[std::string(room.code().text())] = f;
    return {};
}

std::string RoomStore::append(const net::RoomCode& code, const std::vector<uint8_t>& record) {
    const auto it = files_.find(std::string(code.text()));
    if (it == files_.end()) return "no file for room " + std::string(code.text());
    File& f = *it->second;
    if (f.size + record.size() > max_room_file) return "the room's file is full";
    if (const int err = files::write_all(f.fd, record); err != 0) {
        // A part written would make every later record unreadable: take it back.
        if (::ftruncate(f.fd, static_cast<off_t>(f.size)) != 0) {
            log_("cannot take back a partial write to " + f.path + ": " + std::strerror(errno));
        }
        return "cannot write " + f.path + ": " + std::strerror(err);
    }
    f.size += record.size();
    return {};
}

void RoomStore::sync(const net::RoomCode& code, Done done) {
    const auto it = files_.find(std::string(code.text()));
    std::shared_ptr<File> f = it == files_.end() ? nullptr : it->second;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(f), std::move(done)});
    }
    wake_.notify_one();
}

void RoomStore::remove(const net::RoomCode& code) {
    const auto it = files_.find(std::string(code.text()));
    if (it == files_.end()) return;
    if (::unlink(it->second->path.c_str()) != 0 && errno != ENOENT)
        log_("cannot remove " + it->second->path + ": " + std::strerror(errno));
    files_.erase(it);
}

void RoomStore::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return pending_.empty() && !busy_; });
}

void RoomStore::sync_files(const std::vector<File*>& files) {
    auto sync_every = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < files.size(); i += step)
            if (::fdatasync(files[i]->fd) != 0)
                log_("cannot sync " + files[i]->path + ": " + std::strerror(errno));
    };
    // Many rooms typing at once make a batch of many files: their flushes overlap (the file
    // system commits them together) rather than wait for each other in turn.
    constexpr std::size_t files_per_helper = 8, most_helpers = 7;
    const std::size_t helpers = std::min(most_helpers, files.size() / files_per_helper);
    std::vector<std::thread> threads;
    for (std::size_t h = 1; h <= helpers; ++h)
        threads.emplace_back(sync_every, h, helpers + 1);
    sync_every(0, helpers + 1);
    for (std::thread& t : threads)
        t.join();
}

void RoomStore::sync_loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) break; // stopping, nothing left
        std::vector<Pending> batch;
        batch.swap(pending_);
        busy_ = true;
        lock.unlock();
        // One fdatasync per file of the batch, however many keys it took; then every
        // waiter of the batch hears at once.
        std::vector<File*> files;
        bool folder_too = false;
        for (const Pending& p : batch) {
            if (p.file && p.file->in_batch.exchange(true) == false) files.push_back(p.file.get());
        }
        sync_files(files);
        for (File* f : files) {
            f->in_batch = false;
            if (f->new_name.exchange(false)) folder_too = true;
        }
        if (folder_too) {
            const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
        for (Pending& p : batch)
            if (p.done) p.done();
        batch.clear();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace server
