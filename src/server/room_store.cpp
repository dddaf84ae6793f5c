// Room files: records with a length and a CRC-32, loading that stops at the first bad one,
// the cache of open files, and the sync thread that makes a batch of room files durable with
// one pass of fdatasync.
#include "server/room_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <stdexcept>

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
constexpr std::size_t end_reserve = 64;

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

bool is_lobby_record(const std::vector<uint8_t>& records) {
    return records.size() > 8 && records[8] == lobby;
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
        } else if (body[0] == lobby) {
            out.lobby_bytes += 8 + length;
        }
        at += 8 + length;
        out.good_bytes = at;
    }
    // A crash tears only the last write: what is left is less than a record, a record that
    // runs to the end, or the zeros of a file grown and never written.
    const std::span<const uint8_t> rest = all.subspan(out.good_bytes);
    if (rest.size() >= 8) {
        const uint32_t length = files::ByteReader(rest.first(4)).u32();
        out.torn_tail = 8 + static_cast<std::size_t>(length) >= rest.size() ||
                        std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; });
    }
    return out;
}

struct RoomStore::File {
    File(int f, std::string p) : fd(f), path(std::move(p)) {}
    ~File() {
        if (fd >= 0) ::close(fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    const int fd;
    const std::string path;
    std::atomic<bool> new_name{false}; // its folder entry still needs an fsync
    std::atomic<bool> in_batch{false}; // already in the batch being made durable
    std::atomic<bool> dirty{false};    // written since its last sync began
    std::atomic<bool> failed{false};   // a sync failed: nothing written to it is sure
};

RoomStore::RoomStore(std::string folder, Log log, StoreLimits limits)
    : folder_(std::move(folder)), log_(std::move(log)), limits_(limits) {
    limits_.open_files = std::max<std::size_t>(1, limits_.open_files);
}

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

void RoomStore::set_aside(const std::string& name, const std::string& reason,
                          const std::string& why, bool copy) {
    const std::string from = folder_ + "/" + name;
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(when, sizeof when, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = name + ".bad-" + reason + "-" + when;
    // Never over another file set aside: the first free name of BASE, BASE.2, BASE.3, ...
    std::string to;
    int err = 0;
    for (int n = 1; n <= 100; ++n) {
        // Piece by piece: GCC 12 at -O3 warns falsely of overlapping copies in "." + number.
        to = base;
        if (n > 1) {
            to += '.';
            to += std::to_string(n);
        }
        const std::string path = folder_ + "/" + to;
        if (copy) {
            files::ReadResult read =
                files::read_file(from, max_room_file_read, files::Accept::regular);
            if (read.status != files::ReadStatus::ok) {
                err = EIO;
                break;
            }
            const int fd =
                ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            err = fd < 0 ? errno : files::write_all(fd, read.bytes);
            if (fd >= 0 && err == 0 && ::fsync(fd) != 0) err = errno;
            if (fd >= 0) ::close(fd);
            if (fd >= 0 && err != 0) ::unlink(path.c_str());
        } else {
            // Never over what is there; where the file system cannot rename so, a link (which
            // never replaces either) and then the old name goes.
            err = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0
                      ? 0
                      : errno;
            if (err == EINVAL || err == ENOSYS) {
                err = ::link(from.c_str(), path.c_str()) == 0 ? 0 : errno;
                if (err == 0 && ::unlink(from.c_str()) != 0) err = errno;
            }
        }
        if (err != EEXIST) break;
    }
    if (err == 0) {
        if (const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        log_("room file " + name + (copy ? " copied aside as " : " set aside as ") + to + ": " +
             why);
    } else {
        log_("room file " + name + " is unusable (" + why + ") and cannot be set aside: " +
             std::strerror(err));
    }
}

std::vector<Room> RoomStore::load_all() {
    std::vector<Room> rooms;
    std::vector<std::string> names;
    DIR* d = opendir(folder_.c_str());
    if (!d)
        throw std::runtime_error("cannot read the folder " + folder_ + ": " + std::strerror(errno));
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() == net::RoomCode::length + 5 && name.ends_with(".room"))
            names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder_ + "/" + name;
        const auto code = net::RoomCode::parse_exact(name.substr(0, net::RoomCode::length));
        if (!code) {
            set_aside(name, "code", "not a room code");
            continue;
        }
        files::ReadResult read = files::read_file(path, max_room_file_read, files::Accept::regular);
        switch (read.status) {
        case files::ReadStatus::ok:
            break;
        case files::ReadStatus::missing:
            continue;
        case files::ReadStatus::not_regular:
            set_aside(name, "not-a-file", read.error);
            continue;
        case files::ReadStatus::too_large:
            set_aside(name, "too-large",
                      "larger than " + std::to_string(max_room_file_read >> 20) + " MB");
            continue;
        case files::ReadStatus::failed:
            // Out of descriptors or memory, or a disk error: nothing is known of its bytes.
            throw std::runtime_error("cannot read the room file " + path + ": " + read.error +
                                     " (no room was set aside for it)");
        }
        ParsedRoom parsed = parse_room_file(read.bytes);
        if (!parsed.header_ok || !(parsed.room.code() == *code)) {
            set_aside(name, "header", "no room header");
            continue;
        }
        if (parsed.good_bytes < read.bytes.size()) {
            const std::size_t cut = read.bytes.size() - parsed.good_bytes;
            // A bad record with more after it was never torn by a crash: the file as it was is
            // kept for a look before the room goes on from its whole records.
            if (!parsed.torn_tail)
                set_aside(name, "record",
                          "a bad record at byte " + std::to_string(parsed.good_bytes), true);
            // The cut lets the next record follow the last good one.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
            const bool done = fd >= 0 &&
                              ::ftruncate(fd, static_cast<off_t>(parsed.good_bytes)) == 0 &&
                              ::fdatasync(fd) == 0;
            const int err = errno;
            if (fd >= 0) ::close(fd);
            if (!done)
                throw std::runtime_error("cannot cut the torn tail of " + path + ": " +
                                         std::strerror(err));
            log_("room " + name.substr(0, 6) + ": cut " + std::to_string(cut) + " bytes of " +
                 (parsed.torn_tail ? "a torn record" : "bad records"));
        }
        Entry& e = files_[std::string(code->text())];
        e.path = path;
        e.size = parsed.good_bytes;
        e.lobby_bytes = parsed.lobby_bytes;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) parsed.room.touch(static_cast<int64_t>(st.st_mtime));
        rooms.push_back(std::move(parsed.room));
    }
    return rooms;
}

void RoomStore::touch(const std::string& code, Entry& e) {
    if (e.listed) open_.erase(e.used);
    open_.push_front(code);
    e.used = open_.begin();
    e.listed = true;
}

void RoomStore::close_entry(Entry& e) {
    if (e.listed) open_.erase(e.used);
    e.listed = false;
    if (!e.file) return;
    e.last = e.file;
    // A file closed with writes not yet synced is synced first: a later descriptor of it
    // would not hear of an error in writing them back.
    if (e.file->dirty) {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back({std::move(e.file), nullptr});
        }
        wake_.notify_one();
    }
    e.file.reset();
}

void RoomStore::keep_cache_bound(const std::string& keep) {
    while (open_.size() > limits_.open_files && open_.back() != keep)
        close_entry(files_.at(open_.back()));
}

RoomStore::File* RoomStore::open_entry(const std::string& code, Entry& e, std::string& error) {
    if (!e.file) {
        int fd = ::open(e.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !open_.empty()) {
            close_entry(files_.at(open_.back())); // one descriptor back, and again
            fd = ::open(e.path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            error = "cannot open " + e.path + ": " + std::strerror(errno);
            return nullptr;
        }
        e.file = std::make_shared<File>(fd, e.path);
        touch(code, e);
        keep_cache_bound(code);
    } else {
        touch(code, e);
    }
    return e.file.get();
}

std::string RoomStore::create(const Room& room) {
    const std::string code(room.code().text());
    const std::string path = path_of(room.code());
    int fd = -1;
    for (int tries = 0; tries < 2 && fd < 0; ++tries) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE) && !open_.empty())
            close_entry(files_.at(open_.back()));
        else if (fd < 0)
            break;
    }
    if (fd < 0) return "cannot make " + path + ": " + std::strerror(errno);
    auto f = std::make_shared<File>(fd, path);
    f->new_name = true;
    std::vector<uint8_t> bytes = header_record(room);
    const std::vector<uint8_t> l = lobby_record(room);
    bytes.insert(bytes.end(), l.begin(), l.end());
    if (const int err = files::write_all(fd, bytes); err != 0) {
        ::unlink(path.c_str());
        return "cannot write " + path + ": " + std::strerror(err);
    }
    f->dirty = true;
    Entry& e = files_[code];
    close_entry(e); // a room of that code before, removed
    e.path = path;
    e.size = bytes.size();
    e.lobby_bytes = l.size();
    e.damaged = false;
    e.file = std::move(f);
    touch(code, e);
    keep_cache_bound(code);
    return {};
}

Appended RoomStore::append(const net::RoomCode& code, const std::vector<uint8_t>& record) {
    using Status = Appended::Status;
    const std::string key(code.text());
    const auto it = files_.find(key);
    if (it == files_.end()) return {Status::failed, "no file for room " + key};
    Entry& e = it->second;
    if (e.damaged) return {Status::failed, "the room's file " + e.path + " is damaged"};
    const bool lobby_change = is_lobby_record(record);
    if (lobby_change && e.lobby_bytes + record.size() > limits_.lobby_bytes)
        return {Status::full, "the room has made as many lobby changes as it may"};
    // The last bytes are kept for the record that ends the room, so a full room still ends.
    const bool the_end = record.size() > 8 && record[8] == finished;
    const std::size_t keep = the_end ? 0 : end_reserve;
    if (e.size + record.size() + keep > limits_.file_bytes)
        return {Status::full, "the room's file is full"};
    std::string error;
    File* f = open_entry(key, e, error);
    if (!f) return {Status::failed, error};
    if (const int err = files::write_all(f->fd, record); err != 0) {
        // A part written would make every later record unreadable: take it back, or write no
        // more to this file (a load cuts the part: it was never durable).
        if (::ftruncate(f->fd, static_cast<off_t>(e.size)) != 0) {
            e.damaged = true;
            log_("cannot take back a partial write to " + f->path + ": " + std::strerror(errno));
        }
        return {Status::failed, "cannot write " + f->path + ": " + std::strerror(err)};
    }
    f->dirty = true;
    e.size += record.size();
    if (lobby_change) e.lobby_bytes += record.size();
    return {};
}

void RoomStore::sync(const net::RoomCode& code, Done done) {
    const auto it = files_.find(std::string(code.text()));
    std::shared_ptr<File> f;
    if (it != files_.end()) f = it->second.file ? it->second.file : it->second.last.lock();
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({std::move(f), std::move(done)});
    }
    wake_.notify_one();
}

void RoomStore::remove(const net::RoomCode& code) {
    const auto it = files_.find(std::string(code.text()));
    if (it == files_.end()) return;
    if (::unlink(it->second.path.c_str()) != 0 && errno != ENOENT)
        log_("cannot remove " + it->second.path + ": " + std::strerror(errno));
    if (it->second.listed) open_.erase(it->second.used);
    files_.erase(it);
}

void RoomStore::forget(const net::RoomCode& code) {
    const auto it = files_.find(std::string(code.text()));
    if (it == files_.end()) return;
    close_entry(it->second);
    files_.erase(it);
}

void RoomStore::flush() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return pending_.empty() && !busy_; });
}

void RoomStore::sync_files(const std::vector<File*>& files) {
    auto sync_every = [&](std::size_t first, std::size_t step) {
        for (std::size_t i = first; i < files.size(); i += step) {
            files[i]->dirty = false; // a write after this is synced by the next pass
            if (sync_file_.load()(files[i]->fd) != 0) {
                // Once failed, a file's pages may be gone however later syncs answer.
                files[i]->failed = true;
                log_("cannot sync " + files[i]->path + ": " + std::strerror(errno));
            }
        }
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
            if (p.done) p.done(!p.file || !p.file->failed);
        batch.clear();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

} // namespace server
