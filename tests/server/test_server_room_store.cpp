// Room files: a room comes back as it was written; a tail torn at any byte is cut off and
// the records before it kept; garbage, links and FIFOs are set aside, never followed or
// waited on; syncs report back.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    std::unique_ptr<RoomStore> store() {
        auto s = std::make_unique<RoomStore>(rooms(), [this](const std::string& l) { log_ += l + "\n"; });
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
        EXPECT_EQ(s.append(r.code(), server::lobby_record(r)), "");
        for (const char* k : {"a", "<Enter>", "<F1>"}) {
            r.append_key(0, k, 1, 2);
            EXPECT_EQ(s.append(r.code(), server::entry_record(r.log().back())), "");
        }
        r.host_command({net::HostAction::seat_to_computer, 1, 0, 0}, 1, 3);
        EXPECT_EQ(s.append(r.code(), server::lobby_record(r)), "");
        EXPECT_EQ(s.append(r.code(), server::entry_record(r.log().back())), "");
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
    s->sync(r.code(), [&] { synced = true; });
    s->flush();
    EXPECT_TRUE(synced);
    s.reset();

    auto again = store();
    std::vector<Room> back = again->load_all();
    ASSERT_EQ(back.size(), 1u);
    expect_same(back[0], r);
    EXPECT_FALSE(back[0].finished());
    // Appending goes on after the loaded records; a finished room stays finished.
    ASSERT_EQ(again->append(r.code(), server::finished_record(99)), "");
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
        ASSERT_EQ(s->append(r.code(), server::entry_record({LogEntry::Kind::key, 0, "z"})), "");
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
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(server::max_room_file + 1)), 0);
        close(fd);
    }
    write(rooms() + "/notes.txt", {'h', 'i'});

    std::vector<Room> back = store()->load_all();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].code().text(), "KMNPRT");
    for (const char* code : {"ACDEFH", "CDEFHJ", "DEFHJK", "EFHJKM", "FHJKMN", "HJKMNP", "JKMNPR"}) {
        SCOPED_TRACE(code);
        const std::string name = rooms() + "/" + code + ".room";
        EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << log_;
        EXPECT_TRUE(fs::exists(fs::symlink_status(name + ".bad")));
        EXPECT_NE(log_.find(std::string(code) + ".room set aside"), std::string::npos) << log_;
    }
    EXPECT_TRUE(fs::is_regular_file(good)) << "the link's target is untouched";
    EXPECT_TRUE(fs::exists(rooms() + "/notes.txt"));
}

TEST_F(ServerRoomStore, RemoveTakesTheFile) {
    auto s = store();
    Room r = played_room(*s);
    s->remove(r.code());
    EXPECT_FALSE(fs::exists(rooms() + "/KMNPRT.room"));
    EXPECT_NE(s->append(r.code(), server::finished_record(1)), "");
}

} // namespace
