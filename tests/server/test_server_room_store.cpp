// Room files: a room comes back as it was written; a tail torn at any byte is cut off and
// the records before it kept, a bad record with more after it cut with the file kept aside;
// garbage, links and FIFOs are set aside under names that say why, never over another, never
// followed or waited on; syncs report back; a bounded number of files is open, the rest
// opened again when written; the file's caps refuse a record whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "server/room_store.h"

namespace {

namespace fs = std::filesystem;
using server::LogEntry;
using server::Room;
using server::RoomStore;

net::RandomFill counter_source(uint64_t start = 11) {
    return [n = start](std::span<uint8_t> out) mutable {
        for (uint8_t& b : out) {
            n = n * 6364136223846793005u + 1442695040888963407u;
            b = static_cast<uint8_t>(n >> 56);
        }
    };
}

class ServerRoomStore : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/brakvik-room-store-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string rooms() const { return dir_ + "/rooms"; }
    std::unique_ptr<RoomStore> store(server::StoreLimits limits = {}) {
        auto s = std::make_unique<RoomStore>(
            rooms(), [this](const std::string& l) { log_ += l + "\n"; }, limits);
        EXPECT_EQ(s->open(), "");
        return s;
    }
    std::vector<uint8_t> read(const std::string& path) {
        return files::read_file(path, 1 << 20, files::Accept::regular).bytes;
    }
    void write(const std::string& path, const std::vector<uint8_t>& bytes) {
        fs::remove(path);
        EXPECT_EQ(files::replace_file(path, bytes), "");
    }

    // A room of two seats, started, with three keys and a computer: as the server writes it.
    Room played_room(RoomStore& s) {
        std::vector<net::SeatClaim> tokens;
        Room r = Room::create(*net::RoomCode::parse_exact("KMNPRT"), 0xDEADBEEF, {"Ann", "Bjørn"},
                              1, counter_source(), 1'700'000'000, tokens);
        EXPECT_EQ(s.create(r), "");
        r.host_command({net::HostAction::limits, 0, 5'000'000, -700'000}, 1, 1);
        r.host_command({net::HostAction::start, 0, 0, 0}, 1, 1);
        EXPECT_TRUE(s.append(r.code(), server::lobby_record(r)));
        for (const char* k : {"a", "<Enter>", "<F1>"}) {
            r.append_key(0, k, 1, 2);
            EXPECT_TRUE(s.append(r.code(), server::entry_record(r.log().back())));
        }
        r.host_command({net::HostAction::seat_to_computer, 1, 0, 0}, 1, 3);
        EXPECT_TRUE(s.append(r.code(), server::lobby_record(r)));
        EXPECT_TRUE(s.append(r.code(), server::entry_record(r.log().back())));
        return r;
    }

    static void expect_same(const Room& a, const Room& b) {
        EXPECT_EQ(a.code(), b.code());
        EXPECT_EQ(a.seed(), b.seed());
        EXPECT_EQ(a.created_s(), b.created_s());
        EXPECT_EQ(a.seats(), b.seats());
        EXPECT_EQ(a.upper(), b.upper());
        EXPECT_EQ(a.lower(), b.lower());
        EXPECT_EQ(a.started(), b.started());
        EXPECT_EQ(a.log(), b.log());
    }

    // The files of the rooms folder whose names begin with `prefix`.
    std::vector<std::string> aside(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(rooms()))
            if (e.path().filename().string().starts_with(prefix))
                out.push_back(e.path().string());
        return out;
    }

    std::string dir_;
    std::string log_;
};

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        out += "0123456789abcdef"[b >> 4];
        out += "0123456789abcdef"[b & 15];
    }
    return out;
}

// Each kind of record in the bytes room_store.h documents (and servers before wrote): a
// length, a CRC-32, the body; older rooms' files stay readable.
TEST(ServerRoomRecords, HoldTheirDocumentedBytes) {
    Room r(*net::RoomCode::parse_exact("ACDEFH"), 1234, 1'700'000'000);
    std::vector<server::Seat> seats(3);
    seats[0].name = "Kari";
    seats[0].host = true;
    seats[0].token_hash.fill(7);
    seats[1].kind = net::SeatKind::computer;
    seats[2].name = "Bj\x9Brn";
    seats[2].token_hash.fill(0xA5);
    r.restore_lobby(seats, 2'000'000, -600'000, true, true);
    EXPECT_EQ(hex(server::header_record(r)),
              "1a000000" "0f4b6ac3" "01" "424b524f4f4d" "01" "414344454648" "d2040000"
              "00f1536500000000");
    const auto repeat = [](const char* byte, int n) {
        std::string h;
        for (int i = 0; i < n; ++i)
            h += byte;
        return h;
    };
    // Three seats (kind, host, name, token hash), the limits, the flags.
    EXPECT_EQ(hex(server::lobby_record(r)),
              "7d000000" "7ff64a23" "02" "03" + ("00" "01" "04" "4b617269" + repeat("07", 32)) +
                  ("01" "00" "00" + repeat("00", 32)) +
                  ("00" "00" "05" "426a9b726e" + repeat("a5", 32)) + "80841e00" "40d8f6ff" "03");
    EXPECT_EQ(hex(server::entry_record({LogEntry::Kind::key, 2, "<F2>"})),
              "07000000" "993d37f6" "03" "02" "04" "3c46323e");
    EXPECT_EQ(hex(server::entry_record({LogEntry::Kind::computer, 1, {}})),
              "02000000" "6de7b252" "04" "01");
    EXPECT_EQ(hex(server::finished_record(-12'345'678'901)),
              "09000000" "fe06518d" "05" "cbe32320fdffffff");
}

TEST_F(ServerRoomStore, RoundTripAndSync) {
    auto s = store();
    Room r = played_room(*s);
    r.release(1);
    std::atomic<bool> synced = false;
    s->sync(r.code(), [&](bool durable) { synced = durable; });
    s->flush();
    EXPECT_TRUE(synced);
    s.reset();

    auto again = store();
    std::vector<Room> back = again->load_all();
    ASSERT_EQ(back.size(), 1u);
    expect_same(back[0], r);
    EXPECT_FALSE(back[0].finished());
    // Appending goes on after the loaded records; a finished room stays finished.
    ASSERT_TRUE(again->append(r.code(), server::finished_record(99)));
    again.reset();
    back = store()->load_all();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].finished_s(), 99);
    EXPECT_EQ(back[0].log().size(), 4u);
}

TEST_F(ServerRoomStore, ATornLastRecordIsCutAtEveryByte) {
    Room r;
    std::size_t last_start = 0, full = 0;
    {
        auto s = store();
        r = played_room(*s);
        last_start = read(rooms() + "/KMNPRT.room").size();
        ASSERT_TRUE(s->append(r.code(), server::entry_record({LogEntry::Kind::key, 0, "z"})));
        full = read(rooms() + "/KMNPRT.room").size();
    }
    const std::string path = rooms() + "/KMNPRT.room";
    const std::vector<uint8_t> whole = read(path);
    for (std::size_t cut = last_start; cut < full; ++cut) {
        SCOPED_TRACE(cut);
        write(path, {whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)});
        std::vector<Room> back = store()->load_all();
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].log(), r.log());
        EXPECT_EQ(read(path).size(), last_start);
    }
    // A flipped byte in the last record is as bad as a torn one.
    std::vector<uint8_t> flipped = whole;
    flipped[full - 3] ^= 0x40;
    write(path, flipped);
    EXPECT_EQ(store()->load_all().at(0).log(), r.log());
    EXPECT_EQ(read(path).size(), last_start);
    // Whole again, the key is there.
    write(path, whole);
    EXPECT_EQ(store()->load_all().at(0).log().size(), r.log().size() + 1);
}

TEST_F(ServerRoomStore, BadFilesAreSetAsideAndTheRestLoads) {
    {
        auto s = store();
        played_room(*s);
    }
    const std::string good = rooms() + "/KMNPRT.room";
    std::vector<uint8_t> garbage(300);
    counter_source()(garbage);
    write(rooms() + "/ACDEFH.room", garbage);
    write(rooms() + "/CDEFHJ.room", {});
    fs::copy_file(good, rooms() + "/DEFHJK.room"); // another room's header
    fs::create_symlink(good, rooms() + "/EFHJKM.room");
    ASSERT_EQ(mkfifo((rooms() + "/FHJKMN.room").c_str(), 0600), 0);
    fs::create_directory(rooms() + "/HJKMNP.room");
    {
        const int fd = open((rooms() + "/JKMNPR.room").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(server::max_room_file_read + 1)), 0);
        close(fd);
    }
    write(rooms() + "/notes.txt", {'h', 'i'});

    std::vector<Room> back = store()->load_all();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].code().text(), "KMNPRT");
    const std::pair<const char*, const char*> reasons[] = {
        {"ACDEFH", "header"},     {"CDEFHJ", "header"},     {"DEFHJK", "header"},
        {"EFHJKM", "header"},     {"FHJKMN", "not-a-file"}, {"HJKMNP", "not-a-file"},
        {"JKMNPR", "too-large"}};
    for (const auto& [code, reason] : reasons) {
        SCOPED_TRACE(code);
        const std::string name = std::string(code) + ".room";
        EXPECT_FALSE(fs::exists(fs::symlink_status(rooms() + "/" + name))) << log_;
        EXPECT_EQ(aside(name + ".bad-" + reason + "-").size(), 1u) << log_;
        EXPECT_NE(log_.find(name + " set aside as " + name + ".bad-" + reason), std::string::npos)
            << log_;
    }
    EXPECT_TRUE(fs::is_regular_file(good)) << "the link's target is untouched";
    EXPECT_TRUE(fs::exists(rooms() + "/notes.txt"));
}

TEST_F(ServerRoomStore, RemoveTakesTheFile) {
    auto s = store();
    Room r = played_room(*s);
    s->remove(r.code());
    EXPECT_FALSE(fs::exists(rooms() + "/KMNPRT.room"));
    EXPECT_FALSE(s->append(r.code(), server::finished_record(1)));
}

// A file set aside is never lost: the same bad name twice in one second gets two names.
TEST_F(ServerRoomStore, FilesSetAsideNeverReplaceEachOther) {
    store();
    std::vector<uint8_t> garbage(64, 0x5A);
    for (int i = 0; i < 3; ++i) {
        garbage[0] = static_cast<uint8_t>(i);
        write(rooms() + "/ACDEFH.room", garbage);
        EXPECT_TRUE(store()->load_all().empty());
    }
    std::vector<std::string> kept = aside("ACDEFH.room.bad-header-");
    ASSERT_EQ(kept.size(), 3u) << log_;
    std::vector<int> firsts;
    for (const std::string& k : kept)
        firsts.push_back(read(k).at(0));
    std::sort(firsts.begin(), firsts.end());
    EXPECT_EQ(firsts, (std::vector<int>{0, 1, 2}));
}

// Only a tail a crash could tear is cut quietly; a bad record with whole ones after it was
// not torn, so the file as it was is kept aside before the room goes on from its good part.
TEST_F(ServerRoomStore, ABadRecordInTheMiddleIsCutWithTheFileKeptAside) {
    Room r;
    std::size_t good = 0;
    {
        auto s = store();
        r = played_room(*s);
        good = read(rooms() + "/KMNPRT.room").size();
        ASSERT_TRUE(s->append(r.code(), server::entry_record({LogEntry::Kind::key, 0, "y"})));
        ASSERT_TRUE(s->append(r.code(), server::entry_record({LogEntry::Kind::key, 0, "z"})));
    }
    const std::string path = rooms() + "/KMNPRT.room";
    std::vector<uint8_t> bytes = read(path);
    bytes[good + 9] ^= 0x01; // the body of the first key after `good`
    write(path, bytes);
    const std::vector<Room> back = store()->load_all();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].log(), r.log());
    EXPECT_EQ(read(path).size(), good);
    const std::vector<std::string> kept = aside("KMNPRT.room.bad-record-");
    ASSERT_EQ(kept.size(), 1u) << log_;
    EXPECT_EQ(read(kept[0]), bytes);
    EXPECT_NE(log_.find("cut 24 bytes of bad records"), std::string::npos) << log_;

    // Zeros past the last record are a file grown by a crash and never written: cut, no copy.
    bytes = read(path);
    bytes.resize(bytes.size() + 4096, 0);
    write(path, bytes);
    EXPECT_EQ(store()->load_all().at(0).log(), r.log());
    EXPECT_EQ(read(path).size(), good);
    EXPECT_EQ(aside("KMNPRT.room.bad-").size(), 1u);
}

// More rooms than open files: every room is written where it should be, the files past the
// bound are closed (and synced) and opened again when written, and a sync after that still
// reports.
TEST_F(ServerRoomStore, AtMostTheBoundOfFilesIsOpenAndEveryRoomIsStillWritten) {
    const std::vector<std::string> codes = {"ACDEFH", "CDEFHJ", "DEFHJK", "EFHJKM", "FHJKMN"};
    {
        auto s = store({.open_files = 2});
        std::vector<Room> made;
        for (const std::string& c : codes) {
            std::vector<net::SeatClaim> tokens;
            made.push_back(Room::create(*net::RoomCode::parse_exact(c), 1, {"Ann", "Bob"}, 1,
                                        counter_source(), 5, tokens));
            ASSERT_EQ(s->create(made.back()), "");
            EXPECT_LE(s->open_files(), 2u);
        }
        for (int round = 0; round < 3; ++round)
            for (Room& r : made) {
                ASSERT_FALSE(r.host_command(
                    {net::HostAction::limits, 0, 2'000'000 + round, -1'000'000}, 1, 6));
                ASSERT_TRUE(s->append(r.code(), server::lobby_record(r)));
                EXPECT_LE(s->open_files(), 2u);
            }
        std::atomic<int> durable = 0;
        for (Room& r : made)
            s->sync(r.code(), [&](bool ok) { durable += ok ? 1 : 0; });
        s->flush();
        EXPECT_EQ(durable, 5);
    }
    const std::vector<Room> back = store()->load_all();
    ASSERT_EQ(back.size(), 5u);
    for (const Room& r : back) {
        EXPECT_EQ(r.upper(), 2'000'002);
        EXPECT_EQ(r.seats().size(), 2u);
    }
}

// The caps refuse a record whole, as full: the lobby's allowance for lobby records only, the
// file's for the rest, with room kept for the room's end.
TEST_F(ServerRoomStore, ARecordPastACapIsRefusedAsFullAndLeavesTheFileAsItWas) {
    std::vector<net::SeatClaim> tokens;
    Room r = Room::create(*net::RoomCode::parse_exact("ACDEFH"), 1, {"Ann", "Bob"}, 1,
                          counter_source(), 5, tokens);
    const std::size_t lobby = server::lobby_record(r).size();
    const std::size_t made = server::header_record(r).size() + lobby;
    const std::size_t key = server::entry_record({LogEntry::Kind::key, 0, "a"}).size();
    auto s = store({.file_bytes = made + lobby + 3 * key + 64, .lobby_bytes = 2 * lobby});
    ASSERT_EQ(s->create(r), "");
    const std::string path = rooms() + "/ACDEFH.room";
    ASSERT_TRUE(s->append(r.code(), server::lobby_record(r)));
    const server::Appended no_lobby = s->append(r.code(), server::lobby_record(r));
    EXPECT_EQ(no_lobby.status, server::Appended::Status::full);
    EXPECT_EQ(read(path).size(), made + lobby);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(s->append(r.code(), server::entry_record({LogEntry::Kind::key, 0, "a"})));
    const server::Appended no_key =
        s->append(r.code(), server::entry_record({LogEntry::Kind::key, 0, "a"}));
    EXPECT_EQ(no_key.status, server::Appended::Status::full);
    EXPECT_EQ(read(path).size(), made + lobby + 3 * key);
    EXPECT_TRUE(s->append(r.code(), server::finished_record(9))) << "the end still fits";
}

} // namespace
