// The icons the build draws into icons/hicolor: every size there, square, a round board with
// clear corners, and a white die in the middle that shows its pips.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;

    const uint8_t* at(int x, int y) const {
        return &bytes[(static_cast<size_t>(y) * width + x) * 4];
    }
    int alpha(int x, int y) const { return at(x, y)[3]; }
};

std::string icon_path(int size) {
    const std::string n = std::to_string(size);
    return std::string(BRAKVIK_BUILD_DIR) + "/icons/hicolor/" + n + "x" + n + "/apps/brakvik.png";
}

bool read_rgba(const std::string& path, Rgba& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.bytes.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, out.bytes.data(), 0, nullptr) != 0;
}

bool near_white(const uint8_t* p) {
    return p[0] > 230 && p[1] > 230 && p[2] > 220 && p[3] == 255;
}
bool dark(const uint8_t* p) {
    return p[0] < 60 && p[1] < 60 && p[2] < 60 && p[3] == 255;
}

bool grey(const uint8_t* p) {
    return std::abs(p[0] - p[1]) < 16 && std::abs(p[1] - p[2]) < 16 && p[3] == 255;
}

class Icon : public testing::TestWithParam<int> {};

TEST_P(Icon, IsASquarePngOfItsSize) {
    const int size = GetParam();
    Rgba icon;
    ASSERT_TRUE(read_rgba(icon_path(size), icon)) << icon_path(size);
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
}

// A round board: the corners are see-through, the middle and the points halfway to each edge
// are solid, and the share of solid pixels is about that of the disc.
TEST_P(Icon, IsARoundBoardWithClearCorners) {
    const int size = GetParam();
    Rgba icon;
    ASSERT_TRUE(read_rgba(icon_path(size), icon));
    const int last = size - 1;
    for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}})
        EXPECT_EQ(icon.alpha(x, y), 0) << size << " px, corner " << x << "," << y;
    const int mid = size / 2;
    for (auto [x, y] : {std::pair{mid, mid},
                        {size / 4, mid},
                        {3 * size / 4, mid},
                        {mid, size / 4},
                        {mid, 3 * size / 4}})
        EXPECT_EQ(icon.alpha(x, y), 255) << size << " px, at " << x << "," << y;
    long opaque = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            opaque += icon.alpha(x, y) == 255;
    const double share = static_cast<double>(opaque) / (size * size);
    EXPECT_GT(share, 0.55) << size << " px";
    EXPECT_LT(share, 0.80) << size << " px";
}

// The middle holds a white die face with dark pips on it, and the ring round it carries the
// board's many colours: not a blank, not a blur.
TEST_P(Icon, ShowsADieAndTheColouredLots) {
    const int size = GetParam();
    Rgba icon;
    ASSERT_TRUE(read_rgba(icon_path(size), icon));
    int white = 0;
    int pips = 0; // row crossings of a pip: white, dark, white again
    const int mid = size / 2;
    const int half = size / 4;
    for (int y = mid - half; y < mid + half; ++y) {
        bool after_white = false;
        bool in_dark = false;
        for (int x = mid - half; x < mid + half; ++x) {
            const uint8_t* p = icon.at(x, y);
            if (near_white(p)) {
                ++white;
                if (in_dark) ++pips;
                after_white = true;
                in_dark = false;
            } else if (dark(p) && after_white) {
                in_dark = true;
            } else if (!grey(p)) {
                after_white = in_dark = false; // off the die; smoothed pip edges are grey
            }
        }
    }
    EXPECT_GT(white, size * size / 30) << size << " px";
    EXPECT_GE(pips, 2) << size << " px";

    std::set<std::tuple<int, int, int>> ring_colours;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const uint8_t* p = icon.at(x, y);
            const int dx = 2 * x + 1 - size;
            const int dy = 2 * y + 1 - size;
            const bool in_ring = dx * dx + dy * dy > (size * size) * 49 / 100;
            if (in_ring && p[3] == 255) ring_colours.insert({p[0] / 32, p[1] / 32, p[2] / 32});
        }
    }
    EXPECT_GE(ring_colours.size(), 7u) << size << " px";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, testing::Values(16, 24, 32, 48, 64, 128, 256),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "px";
                         });

} // namespace
