// Writes the fuzzer's seed files: a saved game as lagrespill writes it, a file with every
// block, and one cut at each block boundary.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "brakvik.h"
#include "lagring.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    Spillere = std::make_unique<spiller[]>(6);
    GateInfo = std::make_unique<gate[]>(41);
    AntSpillere = 3;
    const char* navn[] = {"Anne", "Bjorn", "Cato"};
    for (int p = 0; p < 3; ++p) {
        std::strcpy(Spillere[p].Navn, navn[p]);
        Spillere[p].NPos = Spillere[p].GPos = static_cast<uint8_t>(1 + 7 * p);
        Spillere[p].HattNr = static_cast<uint8_t>(p);
        Spillere[p].Aksjer[p] = 100;
    }
    for (int g = 1; g <= 40; ++g)
        GateInfo[g].Spiller = static_cast<int16_t>(g % 4 - 1);
    GateInfo[19].Hus = 4;
    GateInfo[40].Hotell = 1;
    for (int a = 0; a < 10; ++a) {
        Aksjer[a].settnr(a);
        Aksjer[a].Teller = static_cast<int16_t>(10 + a);
        Aksjer[a].DP = -0.5f;
    }
    OGrense = 1000000;
    NGrense = -500000;
    SpillerNr = 1;
    RundeNr = 20;
    for (int t = 0; t < 20; ++t)
        Resultater[1][t] = 1000 * t;

    const std::vector<uint8_t> alt = saved_game_bytes(12);
    const std::size_t ender[] = {506, 2597, 3137, 3161, 10843};
    for (std::size_t n : ender) {
        const std::string sti = std::string(argv[1]) + "/seed-" + std::to_string(n);
        std::FILE* f = std::fopen(sti.c_str(), "wb");
        if (!f) return 1;
        std::fwrite(alt.data(), 1, n, f);
        std::fclose(f);
    }
    return 0;
}
