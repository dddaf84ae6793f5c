// The saved game's encoding holds every record; the turn cycle's own values go beside it.
#include "view/snapshot.h"

#include <algorithm>
#include <cstring>

#include "lagring.h"

namespace view {

Snapshot take_snapshot() {
    Snapshot s;
    s.blocks = saved_game_bytes(12);
    s.players_in = SpillereMed;
    s.start_player = StartSpiller;
    s.die1 = T1;
    s.die2 = T2;
    s.square = GateNr;
    s.handled = Allerede;
    s.key = Valg;
    s.sub_key = UnderValg;
    std::copy(std::begin(SpillerSlag), std::end(SpillerSlag), std::begin(s.kinds));
    s.deal = Forslag;
    return s;
}

void restore_snapshot(const Snapshot& s) {
    load_saved_game(s.blocks);
    SpillereMed = s.players_in;
    StartSpiller = s.start_player;
    T1 = s.die1;
    T2 = s.die2;
    GateNr = s.square;
    Allerede = s.handled;
    Valg = s.key;
    UnderValg = s.sub_key;
    std::copy(std::begin(s.kinds), std::end(s.kinds), std::begin(SpillerSlag));
    Forslag = s.deal;
}

uint64_t snapshot_hash(const Snapshot& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    const auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (uint8_t b : s.blocks)
        mix(b);
    for (int16_t v : {s.players_in, s.start_player, s.die1, s.die2, s.square, s.handled, s.key,
                      s.sub_key}) {
        mix(static_cast<uint8_t>(v));
        mix(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return h;
}

} // namespace view
