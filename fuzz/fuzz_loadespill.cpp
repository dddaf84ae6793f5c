// libFuzzer target for the saved-game loader: any bytes either load, giving back exactly
// the blocks they hold, or are refused, leaving the game state exactly as it was.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "brakvik.h"
#include "lagring.h"

namespace {

// Where each block ends; the name-table block (2597-2637) is skipped on load, written as
// zeros on save.
constexpr std::size_t BlokkSlutt[12] = {2,    506,  2597, 2637, 3137,  3141,
                                        3145, 3147, 3149, 3161, 10841, 10843};

void stopp(const char* hva) {
    std::fprintf(stderr, "fuzz_loadespill: %s\n", hva);
    std::abort();
}

// The game as it stands before every input: the records allocated and a little set up.
const std::vector<uint8_t>& grunnlag() {
    static const std::vector<uint8_t> bytes = [] {
        Spillere = std::make_unique<spiller[]>(6);
        GateInfo = std::make_unique<gate[]>(41);
        AntSpillere = 2;
        std::strcpy(Spillere[0].Navn, "Anne");
        GateInfo[12].Spiller = 1;
        GateInfo[12].Hus = 3;
        for (int a = 0; a < 10; ++a) {
            Aksjer[a].settnr(a);
            Aksjer[a].Teller = 10;
        }
        return saved_game_bytes(12);
    }();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<uint8_t>& foer = grunnlag();
    if (!load_saved_game(foer)) stopp("the starting state does not load");

    const bool lastet = load_saved_game(std::span<const uint8_t>(data, size));
    const std::vector<uint8_t> etter = saved_game_bytes(12);
    if (!lastet) {
        if (etter != foer) stopp("a refused file changed the game state");
        return 0;
    }
    // Loaded: the blocks the file holds come back as they were, the rest is untouched.
    const std::size_t n = size < BlokkSlutt[11] ? size : BlokkSlutt[11];
    for (std::size_t i = 0; i < etter.size(); ++i) {
        const bool navnblokk = i >= BlokkSlutt[2] && i < BlokkSlutt[3];
        const uint8_t ventet = navnblokk ? foer[i] : i < n ? data[i] : foer[i];
        if (etter[i] != ventet) stopp("a loaded file did not come back byte for byte");
    }
    return 0;
}
