// What a client keeps of a room: the folder's name for a server is one safe file name that no
// other host shares, and the seats and seed read back as kept, a damaged file as none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "rooms/seats.h"

namespace {

// A colon becomes "_", so a real underscore has to be escaped as "%5f", and "%" itself as "%25";
// otherwise "under_score" and "under:score" would share a folder.
TEST(RoomFolder, AHostIsOneSafeNameThatNoOtherHostGives) {
    const struct {
        const char* host;
        const char* part;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"Rooms.Example.ORG", "rooms.example.org"},
        {"::1", "__1"},
        {"fe80::1%eth0", "fe80__1%25eth0"},
        {"..", ".."},
        {"a/../b", "a%2f..%2fb"},
        {"under_score", "under%5fscore"},
        {"%5f", "%255f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rooms::host_part(c.host), c.part) << c.host;

    const net::RoomCode code = net::RoomCode::parse("ACDEFH").value();
    // Both are longer than a 255-byte file name and differ only in their last character, so merely
    // cutting them short would make them equal.
    const std::string long_a(300, 'a'), long_b = std::string(299, 'a') + "b";
    for (const std::string& host : {std::string(".."), std::string("a/../b"), long_a}) {
        // The parent stays "/state" only if no slash of the host survives; ".." is harmless inside
        // a longer name.
        const std::filesystem::path p(rooms::room_folder("/state", host, 65535, code));
        EXPECT_EQ(p.parent_path(), "/state") << host;
        EXPECT_LE(p.filename().string().size(), 255u) << host;
    }
    EXPECT_NE(rooms::host_part(long_a), rooms::host_part(long_b));
    EXPECT_EQ(rooms::room_folder("/s", "::1", 8080, code), "/s/room-__1-8080-ACDEFH");
}

TEST(RoomFolder, TheSeatsAndSeedReadBackAsKeptAndADamagedFileAsNone) {
    std::string dir = (std::filesystem::temp_directory_path() / "brakvik-seats-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so dir holds the real path afterwards.
    ASSERT_TRUE(mkdtemp(dir.data()));
    const std::string folder = dir + "/room-x";
    const std::vector<net::SeatClaim> seats = {
        {1, net::SeatToken::parse("000102030405060708090a0b0c0d0e0f").value()},
        {3, net::SeatToken::parse("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff").value()}};
    ASSERT_EQ(rooms::keep_room(folder, seats, 4294967295u), "");
    rooms::KeptRoom kept = rooms::read_kept_room(folder);
    EXPECT_EQ(kept.seats, seats);
    EXPECT_EQ(kept.seed, 4294967295u);

    // In turn: one past the 32-bit maximum, no closing newline, a sign, no digits, two numbers.
    for (const char* seed : {"4294967296\n", "12", "-1\n", "\n", "1 2\n"}) {
        std::ofstream(folder + "/seed") << seed;
        EXPECT_FALSE(rooms::read_kept_room(folder).seed) << seed;
    }
    // The first line is good and the second token was accepted above, so seat 6 alone discards
    // both claims.
    std::ofstream(folder + "/seats") << "1 000102030405060708090a0b0c0d0e0f\n6 "
                                        "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff\n";
    EXPECT_TRUE(rooms::read_kept_room(folder).seats.empty());
    std::filesystem::remove_all(dir);
}

} // namespace
