// The saved game's encoding holds every record; the turn cycle's own values go beside it.
#include "view/snapshot.h"

#include "files/checksums.h"
#include "lagring.h"

namespace view {

Snapshot take_snapshot() {
    Snapshot s;
    s.blocks = saved_game_bytes(12);
    s.turn = rundetilstand();
    s.deal = Forslag;
    return s;
}

void restore_snapshot(const Snapshot& s) {
    load_saved_game(s.blocks);
    sett_rundetilstand(s.turn);
    Forslag = s.deal;
}

uint64_t snapshot_hash(const Snapshot& s) {
    files::Fnv1a64 h;
    h.add(s.blocks);
    const Rundetilstand& t = s.turn;
    for (int16_t v : {t.SpillereMed, t.StartSpiller, t.T1, t.T2, t.GateNr, t.Allerede, t.Valg,
                      t.UnderValg}) {
        const auto u = static_cast<uint16_t>(v);
        h.add(static_cast<uint8_t>(u));
        h.add(static_cast<uint8_t>(u >> 8));
    }
    return h.value();
}

} // namespace view
