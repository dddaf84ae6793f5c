// Little-endian fields in bytes: a writer that appends them to a buffer, and a reader over a
// span whose first fault sticks, so that a record is decoded without a check after each
// field and refused once at the end. The one codec of the saved game, the kept game, its
// history, the wire and the room files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace files {

class ByteWriter {
  public:
    // Fields are appended to `out`, after what it holds.
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) { put(v, 2); }
    void u32(uint32_t v) { put(v, 4); }
    void u64(uint64_t v) { put(v, 8); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    // memcpy rather than std::bit_cast, which the browser build's C++ library lacks.
    void f32(float v) {
        uint32_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        u32(u);
    }
    // A run of values at once (the buffer grown once): what a table of numbers costs.
    void i32s(std::span<const int32_t> values) {
        const std::size_t at = out_.size();
        out_.resize(at + 4 * values.size());
        uint8_t* to = out_.data() + at;
        for (const int32_t v : values) {
            const auto u = static_cast<uint32_t>(v);
            for (int i = 0; i < 4; ++i)
                *to++ = static_cast<uint8_t>(u >> (8 * i));
        }
    }
    void bytes(std::span<const uint8_t> b) { out_.insert(out_.end(), b.begin(), b.end()); }
    void bytes(const void* p, std::size_t n) {
        bytes(std::span<const uint8_t>(static_cast<const uint8_t*>(p), n));
    }
    void zeros(std::size_t n) { out_.insert(out_.end(), n, uint8_t{0}); }
    // Bytes in the buffer, what it held before included.
    std::size_t size() const { return out_.size(); }

  private:
    void put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t>& out_;
};

class ByteReader {
  public:
    explicit ByteReader(std::span<const uint8_t> in) : in_(in) {}

    // False from the first read past the end (or fail()) on; every read since gave zeros.
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    // Every byte read and nothing failed.
    bool at_end() const { return ok_ && pos_ == in_.size(); }
    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return in_.size() - pos_; }

    uint8_t u8() { return static_cast<uint8_t>(get(1)); }
    uint16_t u16() { return static_cast<uint16_t>(get(2)); }
    uint32_t u32() { return static_cast<uint32_t>(get(4)); }
    uint64_t u64() { return get(8); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    float f32() {
        const uint32_t u = u32();
        float v = 0;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    // The next `n` bytes; none, and the reader failed, when fewer are left.
    std::span<const uint8_t> take(std::size_t n) {
        if (!ok_ || remaining() < n) {
            ok_ = false;
            return {};
        }
        const auto b = in_.subspan(pos_, n);
        pos_ += n;
        return b;
    }
    // A run of values at once, into `to`; zeros when fewer bytes are left.
    void i32s(std::span<int32_t> to) {
        const std::span<const uint8_t> b = take(4 * to.size());
        if (b.empty()) {
            std::fill(to.begin(), to.end(), 0);
            return;
        }
        const uint8_t* from = b.data();
        for (int32_t& v : to) {
            v = static_cast<int32_t>(static_cast<uint32_t>(from[0]) |
                                     static_cast<uint32_t>(from[1]) << 8 |
                                     static_cast<uint32_t>(from[2]) << 16 |
                                     static_cast<uint32_t>(from[3]) << 24);
            from += 4;
        }
    }
    // The next `n` bytes copied to `to`; zeros when fewer are left.
    void bytes(void* to, std::size_t n) {
        const std::span<const uint8_t> b = take(n);
        if (b.empty()) {
            if (n != 0) std::memset(to, 0, n);
            return;
        }
        std::memcpy(to, b.data(), n);
    }
    void skip(std::size_t n) { take(n); }

  private:
    uint64_t get(std::size_t n) {
        const std::span<const uint8_t> b = take(n);
        uint64_t v = 0;
        for (std::size_t i = b.size(); i-- > 0;)
            v = v << 8 | b[i];
        return v;
    }

    std::span<const uint8_t> in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

} // namespace files
