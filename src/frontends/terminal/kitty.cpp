// The kitty encoder: "a=T" transmits and places in one go; data that follows in further
// chunks says "m=1" while more is to come.
#include "frontends/terminal/kitty.h"

#include <zlib.h>

#include <vector>

namespace frontends::term {

namespace {

constexpr std::size_t chunk_bytes = 4096; // base64 characters per escape sequence

std::string base64(const uint8_t* data, std::size_t n) {
    static constexpr char digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        const uint32_t b0 = data[i];
        const uint32_t b1 = i + 1 < n ? data[i + 1] : 0;
        const uint32_t b2 = i + 2 < n ? data[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < n ? digits[v >> 6 & 63] : '=';
        out += i + 2 < n ? digits[v & 63] : '=';
    }
    return out;
}

} // namespace

std::string kitty_image(const IndexedPicture& picture, int cols, int rows, uint32_t id) {
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint8_t p : picture.pixels) {
        const uint32_t c = picture.palette[p];
        rgb.push_back(static_cast<uint8_t>(c >> 16));
        rgb.push_back(static_cast<uint8_t>(c >> 8));
        rgb.push_back(static_cast<uint8_t>(c));
    }
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<uint8_t> packed(packed_size);
    std::string control = "a=T,f=24,s=" + std::to_string(picture.width_px) +
                          ",v=" + std::to_string(picture.height_px) + ",c=" + std::to_string(cols) +
                          ",r=" + std::to_string(rows) + ",i=" + std::to_string(id) + ",q=2,C=1";
    std::string data;
    // Level 1: pictures of flat colours shrink about twentyfold even so, and it is quick.
    if (compress2(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()), 1) ==
        Z_OK) {
        control += ",o=z";
        data = base64(packed.data(), packed_size);
    } else {
        data = base64(rgb.data(), rgb.size());
    }
    std::string out;
    for (std::size_t at = 0; at < data.size() || at == 0; at += chunk_bytes) {
        const bool more = at + chunk_bytes < data.size();
        out += "\x1b_G";
        if (at == 0) out += control + ',';
        out += more ? "m=1;" : "m=0;";
        out.append(data, at, chunk_bytes);
        out += "\x1b\\";
    }
    return out;
}

std::string kitty_delete_all() {
    return "\x1b_Ga=d,d=A,q=2\x1b\\";
}

std::string kitty_query(uint32_t id) {
    return "\x1b_Gi=" + std::to_string(id) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
}

} // namespace frontends::term
