// The graphics pixel steps on each path; the CPU is asked once, at start-up, which it runs.
#include "pc/pixel_rows.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__EMSCRIPTEN__)
#define BRAKVIK_X86 1
#include <immintrin.h>
#define BRAKVIK_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif

namespace pc::pixel_rows {

namespace {

constexpr bool little = std::endian::native == std::endian::little;

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void chained_scalar(const uint8_t* const plane[4], std::size_t from, std::size_t count,
                    uint8_t* out) {
    std::size_t k = from;
    if constexpr (little) {
        // Two groups of four at a time: each plane's pixels are its bytes 0 and 4.
        constexpr uint64_t low = 0x000000FF000000FFull;
        const uint8_t* const p0 = plane[0];
        const uint8_t* const p1 = plane[1];
        const uint8_t* const p2 = plane[2];
        const uint8_t* const p3 = plane[3];
        for (; k + 8 <= count; k += 8) {
            const uint64_t eight = (load64(p0 + k) & low) | (load64(p1 + k) & low) << 8 |
                                   (load64(p2 + k) & low) << 16 | (load64(p3 + k) & low) << 24;
            std::memcpy(out + k, &eight, sizeof eight);
        }
    }
    for (; k < count; k += 4)
        for (int p = 0; p < 4; ++p)
            out[k + p] = plane[p][k];
}

void unchained_scalar(const uint8_t* const plane[4], std::size_t from, std::size_t groups,
                      uint8_t* out) {
    std::size_t k = from;
    if constexpr (little) {
        // Two groups at a time, each plane's two bytes spread to bytes 0 and 4.
        const uint8_t* const p0 = plane[0];
        const uint8_t* const p1 = plane[1];
        const uint8_t* const p2 = plane[2];
        const uint8_t* const p3 = plane[3];
        auto spread = [](const uint8_t* p) { return uint64_t{p[0]} | uint64_t{p[1]} << 32; };
        for (; k + 2 <= groups; k += 2) {
            const uint64_t eight =
                spread(p0 + k) | spread(p1 + k) << 8 | spread(p2 + k) << 16 | spread(p3 + k) << 24;
            std::memcpy(out + 4 * k, &eight, sizeof eight);
        }
    }
    for (; k < groups; ++k)
        for (int p = 0; p < 4; ++p)
            out[4 * k + p] = plane[p][k];
}

void palette_scalar(const uint32_t* colour, const uint8_t* index, std::size_t count,
                    uint32_t* out) {
    std::size_t i = 0;
    // Two neighbouring pixels in one store: the stores are most of the cost.
    for (; i + 2 <= count; i += 2) {
        const uint32_t left = colour[index[i]];
        const uint32_t right = colour[index[i + 1]];
        const uint64_t pair = little ? uint64_t{right} << 32 | left : uint64_t{left} << 32 | right;
        std::memcpy(out + i, &pair, sizeof pair);
    }
    for (; i < count; ++i)
        out[i] = colour[index[i]];
}

#ifdef BRAKVIK_X86

__m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void chained_sse2(const uint8_t* const plane[4], std::size_t count, uint8_t* out) {
    // Each plane's 32-bit word holds its pixel in the low byte: mask, shift into place, join.
    const uint8_t* const p0 = plane[0];
    const uint8_t* const p1 = plane[1];
    const uint8_t* const p2 = plane[2];
    const uint8_t* const p3 = plane[3];
    const __m128i low = _mm_set1_epi32(0xFF);
    std::size_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m128i b0 = _mm_and_si128(load16(p0 + k), low);
        const __m128i b1 = _mm_slli_epi32(_mm_and_si128(load16(p1 + k), low), 8);
        const __m128i b2 = _mm_slli_epi32(_mm_and_si128(load16(p2 + k), low), 16);
        const __m128i b3 = _mm_slli_epi32(load16(p3 + k), 24);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, b3)));
    }
    chained_scalar(plane, k, count, out);
}

void unchained_sse2(const uint8_t* const plane[4], std::size_t groups, uint8_t* out) {
    const uint8_t* const p[4] = {plane[0], plane[1], plane[2], plane[3]};
    std::size_t k = 0;
    for (; k + 16 <= groups; k += 16) {
        const __m128i q0 = load16(p[0] + k);
        const __m128i q1 = load16(p[1] + k);
        const __m128i q2 = load16(p[2] + k);
        const __m128i q3 = load16(p[3] + k);
        const __m128i lo01 = _mm_unpacklo_epi8(q0, q1);
        const __m128i hi01 = _mm_unpackhi_epi8(q0, q1);
        const __m128i lo23 = _mm_unpacklo_epi8(q2, q3);
        const __m128i hi23 = _mm_unpackhi_epi8(q2, q3);
        __m128i* to = reinterpret_cast<__m128i*>(out + 4 * k);
        _mm_storeu_si128(to, _mm_unpacklo_epi16(lo01, lo23));
        _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(lo01, lo23));
        _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(hi01, hi23));
        _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(hi01, hi23));
    }
    unchained_scalar(plane, k, groups, out);
}

// Byte selections for chained rows: `pairs` takes byte 4i of the first and of the second
// register into bytes 2i and 2i + 1; `quads` takes pair i of each into word i.
constexpr std::array<uint8_t, 64> pairs = [] {
    std::array<uint8_t, 64> sel{};
    for (int i = 0; i < 16; ++i) {
        sel[2 * i] = static_cast<uint8_t>(4 * i);
        sel[2 * i + 1] = static_cast<uint8_t>(64 + 4 * i);
    }
    return sel;
}();
constexpr std::array<uint8_t, 64> quads = [] {
    std::array<uint8_t, 64> sel{};
    for (int i = 0; i < 16; ++i) {
        sel[4 * i] = static_cast<uint8_t>(2 * i);
        sel[4 * i + 1] = static_cast<uint8_t>(2 * i + 1);
        sel[4 * i + 2] = static_cast<uint8_t>(64 + 2 * i);
        sel[4 * i + 3] = static_cast<uint8_t>(64 + 2 * i + 1);
    }
    return sel;
}();

// (Permutes rather than shifts: GCC 12 warns inside its own headers on the AVX-512 shifts.)
BRAKVIK_WIDE_TARGET void chained_wide(const uint8_t* const plane[4], std::size_t count,
                                      uint8_t* out) {
    const __m512i pair = _mm512_loadu_si512(pairs.data());
    const __m512i quad = _mm512_loadu_si512(quads.data());
    const uint8_t* const p0 = plane[0];
    const uint8_t* const p1 = plane[1];
    const uint8_t* const p2 = plane[2];
    const uint8_t* const p3 = plane[3];
    std::size_t k = 0;
    for (; k + 64 <= count; k += 64) {
        const __m512i p01 =
            _mm512_permutex2var_epi8(_mm512_loadu_si512(p0 + k), pair, _mm512_loadu_si512(p1 + k));
        const __m512i p23 =
            _mm512_permutex2var_epi8(_mm512_loadu_si512(p2 + k), pair, _mm512_loadu_si512(p3 + k));
        _mm512_storeu_si512(out + k, _mm512_permutex2var_epi8(p01, quad, p23));
    }
    // The code after this is SSE, which runs slowly while the wide registers' upper halves
    // are in use (GCC leaves that out before a tail call).
    _mm256_zeroupper();
    chained_scalar(plane, k, count, out);
}

// The unpacks below interleave within 128-bit lanes, so the indices are put in the order that
// makes their output come out in pixel order: position 16j + 4m + t takes pixel 16m + 4j + t.
constexpr std::array<uint8_t, 64> lane_order = [] {
    std::array<uint8_t, 64> order{};
    for (int j = 0; j < 4; ++j)
        for (int m = 0; m < 4; ++m)
            for (int t = 0; t < 4; ++t)
                order[16 * j + 4 * m + t] = static_cast<uint8_t>(16 * m + 4 * j + t);
    return order;
}();

// One channel of 64 pixels: a permute looks up the low half of the 256 entries, one the high
// half, and each index's top bit picks between them.
BRAKVIK_WIDE_TARGET inline __m512i channel_of(const uint8_t* table, __m512i idx, __mmask64 high) {
    return _mm512_mask_blend_epi8(
        high,
        _mm512_permutex2var_epi8(_mm512_loadu_si512(table), idx, _mm512_loadu_si512(table + 64)),
        _mm512_permutex2var_epi8(_mm512_loadu_si512(table + 128), idx,
                                 _mm512_loadu_si512(table + 192)));
}

BRAKVIK_WIDE_TARGET void palette_wide(const std::array<std::array<uint8_t, 256>, 3>& channel,
                                      const uint32_t* colour, const uint8_t* index,
                                      std::size_t count, uint32_t* out) {
    const __m512i order = _mm512_loadu_si512(lane_order.data());
    const __m512i opaque = _mm512_set1_epi8(static_cast<char>(0xFF));
    std::size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i raw = _mm512_loadu_si512(index + i);
        const __m512i idx = _mm512_permutex2var_epi8(raw, order, raw);
        const __mmask64 high = _mm512_movepi8_mask(idx);
        const __m512i b = channel_of(channel[0].data(), idx, high);
        const __m512i g = channel_of(channel[1].data(), idx, high);
        const __m512i r = channel_of(channel[2].data(), idx, high);
        const __m512i bg_lo = _mm512_unpacklo_epi8(b, g);
        const __m512i bg_hi = _mm512_unpackhi_epi8(b, g);
        const __m512i ra_lo = _mm512_unpacklo_epi8(r, opaque);
        const __m512i ra_hi = _mm512_unpackhi_epi8(r, opaque);
        _mm512_storeu_si512(out + i, _mm512_unpacklo_epi16(bg_lo, ra_lo));
        _mm512_storeu_si512(out + i + 16, _mm512_unpackhi_epi16(bg_lo, ra_lo));
        _mm512_storeu_si512(out + i + 32, _mm512_unpacklo_epi16(bg_hi, ra_hi));
        _mm512_storeu_si512(out + i + 48, _mm512_unpackhi_epi16(bg_hi, ra_hi));
    }
    _mm256_zeroupper(); // as in chained_wide
    palette_scalar(colour, index + i, count - i, out + i);
}

#endif

Path detect() {
#ifdef BRAKVIK_X86
    __builtin_cpu_init();
    // Also false where the system does not keep the wide registers.
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi"))
        return Path::wide;
    return Path::sse2;
#else
    return Path::scalar;
#endif
}

// Asked once, at start-up. Until then the value is zero, `scalar`, which every CPU runs.
const Path detected = detect();

Path runnable(Path path) {
    return path <= detected ? path : detected;
}

} // namespace

Path best_path() {
    return detected;
}

void chained(const uint8_t* const plane[4], std::size_t count, uint8_t* out, Path path) {
    switch (runnable(path)) {
#ifdef BRAKVIK_X86
    case Path::wide:
        return chained_wide(plane, count, out);
    case Path::sse2:
        return chained_sse2(plane, count, out);
#endif
    default:
        return chained_scalar(plane, 0, count, out);
    }
}

void unchained(const uint8_t* const plane[4], std::size_t groups, uint8_t* out, Path path) {
    switch (runnable(path)) {
#ifdef BRAKVIK_X86
    case Path::wide: // the SSE2 interleave keeps up with the data: the wide path uses it too
    case Path::sse2:
        return unchained_sse2(plane, groups, out);
#endif
    default:
        return unchained_scalar(plane, 0, groups, out);
    }
}

Palette::Palette(Path path) : asked_(runnable(path)) {}

bool Palette::set(const std::array<uint32_t, 256>& colour) {
    if (colour == colour_) return false;
    colour_ = colour;
    permute_ = asked_ == Path::wide;
    for (int i = 0; i < 256 && permute_; ++i) {
        permute_ = colour[i] >> 24 == 0xFF;
        for (int c = 0; c < 3; ++c)
            channel_[c][i] = static_cast<uint8_t>(colour[i] >> (8 * c));
    }
    return true;
}

void Palette::row(const uint8_t* index, std::size_t count, uint32_t* out) const {
#ifdef BRAKVIK_X86
    if (permute_) return palette_wide(channel_, colour_.data(), index, count, out);
#endif
    palette_scalar(colour_.data(), index, count, out);
}

} // namespace pc::pixel_rows
