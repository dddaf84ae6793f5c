// The state hash's encoding written field by field through the byte codec.
#include "view/state_hash.h"

#include "brakvik.h"
#include "files/bytes.h"
#include "files/checksums.h"
#include "lagring.h"

namespace view {

namespace {

// Exactly eight characters with no terminator, so sizeof writes the signature and nothing more.
constexpr char signature[8] = {'B', 'R', 'A', 'K', 'V', 'I', 'K', 'P'};

} // namespace

std::vector<uint8_t> state_hash_bytes(const pc::Machine& m, uint32_t throws,
                                      std::span<const uint8_t> notes,
                                      std::span<const uint8_t> deals) {
    std::vector<uint8_t> out = saved_game_bytes(12);
    // 63 is the fixed part after the blocks: 57 bytes before the notes, 2 between notes and deals,
    // and 4 for the checksum.
    out.reserve(out.size() + 63 + notes.size() + deals.size());
    files::ByteWriter w(out);
    w.bytes(signature, sizeof signature);
    w.u16(state_hash_version);
    w.u8(0);
    const Rundetilstand t = rundetilstand();
    for (Spillerslag k : t.SpillerSlag)
        w.u8(static_cast<uint8_t>(k));
    w.u32(m.rng.state());
    for (int16_t v : {t.SpillereMed, t.StartSpiller, t.T1, t.T2, t.GateNr, t.Allerede, t.Valg,
                      t.UnderValg})
        w.i16(v);
    w.u64(m.keys_read());
    w.i64(0);
    w.u32(throws);
    w.bytes(notes);
    w.u16(0);
    w.bytes(deals);
    // The checksum is computed before u32 appends it, so it covers everything written so far but
    // not itself.
    w.u32(files::crc32(out));
    return out;
}

// Notes and deals are hashed too, so copies that differ only in those get different encodings.
uint64_t state_hash(const pc::Machine& m, uint32_t throws, std::span<const uint8_t> notes,
                    std::span<const uint8_t> deals) {
    return files::fnv1a_64(state_hash_bytes(m, throws, notes, deals));
}

} // namespace view
