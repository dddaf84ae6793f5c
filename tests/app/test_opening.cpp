// The opening as a player goes through it, in a whole headless run of the program: help
// pages, entry, the start player's first interest, and the first play screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>

#include "app/options.h"
#include "app/run.h"

namespace {

struct GameRun {
    int status = -1;
    nlohmann::json state;
    std::string screen;
};

GameRun play(const std::string& keys, uint32_t seed) {
    const std::string dir = testing::TempDir();
    const std::string key_file = dir + "opening.keys";
    std::ofstream(key_file) << keys;
    app::Options o;
    o.video = app::Video::headless;
    o.seed = seed;
    o.keys_file = key_file;
    o.data_dir = BRAKVIK_BUILD_DIR;
    o.dump_state_file = dir + "opening.json";
    o.dump_screen_file = dir + "opening.screen";
    GameRun r;
    r.status = app::run(o); // the help pages also go to standard output, as in a shell
    std::ifstream state(o.dump_state_file);
    r.state = nlohmann::json::parse(state);
    std::ifstream screen(o.dump_screen_file);
    r.screen.assign(std::istreambuf_iterator<char>(screen), std::istreambuf_iterator<char>());
    return r;
}

TEST(Opening, StartPlayerPaysFirstInterestOthersKeepTheirLoan) {
    // A refused limit and a lower limit out of range are asked again; three names.
    const std::string keys = "<Space><Space> 999999<Enter> 1000000<Enter> 0<Enter> -500000<Enter>"
                             " Kari<Enter> Ola<Enter> Per<Enter> <Enter>";
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const GameRun r = play(keys, seed);
        EXPECT_EQ(r.status, 3); // the keys run out at the first menu
        const auto& g = r.state["game"];
        EXPECT_EQ(g["AntSpillere"], 3);
        EXPECT_EQ(g["OGrense"], 1000000);
        EXPECT_EQ(g["NGrense"], -500000);
        const int start = g["StartSpiller"];
        ASSERT_GE(start, 0);
        ASSERT_LT(start, 3);
        EXPECT_EQ(g["SpillerNr"], start);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(g["Spillere"][p]["Laan"], p == start ? 52000 : 50000) << "player " << p;
        EXPECT_EQ(r.state["screen"]["mode"], "text80x50");
        EXPECT_NE(r.screen.find("F1 Next"), std::string::npos);
        EXPECT_NE(r.screen.find("Name  Purc.  Sale   High  Low Volume"), std::string::npos);
    }
}

} // namespace
