// The window's settings file: what a line may say, what is passed over (garbage, huge or
// negative numbers), the text written back, where a remembered window may go, the scale and
// place that leave room for a window manager's frame, and the file written whole through a
// rename.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frontends/window/window_settings.h"

namespace {

using frontends::Placement;
using frontends::ScreenRect;
using frontends::WindowSettings;

TEST(WindowSettings, ParsesLineByLinePassingOverWhatIsOdd) {
    struct Case {
        const char* text;
        WindowSettings want;
    } cases[] = {
        {"width=800\nheight=600\nx=100\ny=-20\nfullscreen=1\n", {800, 600, 100, -20, true}},
        {"  width = 800 \r\n# note\n\nheight=600", {800, 600, {}, {}, {}}},
        {"width=1\nheight=100000", {320, 7680, {}, {}, {}}}, // clamped
        {"width=-5\nheight=0\nx=2000000\ny=-2000000", {}},   // nonsense
        {"width=99999999999999999999\nheight=8e2\nx=0x10\ny=12px", {}},
        {"fullscreen=2\nfullscreen=yes", {}},
        {"width\n=800\nWIDTH=800\nwidth=800=1\n\xff\xfe\x01=\n", {}},
        {"width=700\nwidth=900", {900, {}, {}, {}, {}}}, // the last one counts
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontends::parse_window_settings(c.text), c.want) << c.text;
    // A NUL is just a byte of a line; the lines after it are read.
    EXPECT_EQ(frontends::parse_window_settings(std::string("x=5\n\0\ny=6", 9)),
              (WindowSettings{{}, {}, 5, 6, {}}));
}

TEST(WindowSettings, WrittenTextReadsBack) {
    for (const WindowSettings& s : {WindowSettings{800, 600, -30, 40, false},
                                    WindowSettings{1280, 960, {}, {}, true}, WindowSettings{}}) {
        const std::string text = frontends::format_window_settings(s);
        EXPECT_EQ(frontends::parse_window_settings(text), s) << text;
    }
    EXPECT_EQ(frontends::format_window_settings({800, 600, 1, 2, true})
                  .substr(frontends::format_window_settings({}).size()),
              "width=800\nheight=600\nx=1\ny=2\nfullscreen=1\n");
}

TEST(WindowSettings, RememberedWindowStaysOnADisplay) {
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
    struct Case {
        const char* what;
        ScreenRect wanted;
        bool has_position;
        std::vector<ScreenRect> displays;
        Placement want;
    } cases[] = {
        {"where it was", {100, 50, 800, 600}, true, two, {{100, 50, 800, 600}, true}},
        {"on the second display", {2000, 100, 800, 600}, true, two, {{2000, 100, 800, 600}, true}},
        {"across two: onto the one showing most",
         {1800, 900, 800, 600},
         true,
         two,
         {{1920, 400, 800, 600}, true}},
        {"off every display: centred",
         {-5000, 100, 800, 600},
         true,
         two,
         {{-5000, 100, 800, 600}, false}},
        {"a sliver showing: centred",
         {1900, -560, 800, 600},
         true,
         two,
         {{1900, -560, 800, 600}, false}},
        {"larger than the display: shrunk",
         {0, 0, 4000, 3000},
         true,
         two,
         {{0, 0, 1920, 1050}, true}},
        {"no position: size fitted to the first",
         {0, 0, 4000, 3000},
         false,
         two,
         {{0, 0, 1920, 1050}, false}},
        {"a tiny display: the minimum size",
         {0, 0, 800, 600},
         true,
         {{0, 0, 200, 100}},
         {{0, 0, 320, 240}, true}},
        {"no displays known: as asked", {7, 8, 800, 600}, true, {}, {{7, 8, 800, 600}, true}},
    };
    for (const Case& c : cases) {
        const Placement p = frontends::place_window(c.wanted, c.has_position, c.displays);
        EXPECT_EQ(p.keep_position, c.want.keep_position) << c.what;
        EXPECT_EQ(p.size.w_px, c.want.size.w_px) << c.what;
        EXPECT_EQ(p.size.h_px, c.want.size.h_px) << c.what;
        if (p.keep_position) {
            EXPECT_EQ(p.size.x_px, c.want.size.x_px) << c.what;
            EXPECT_EQ(p.size.y_px, c.want.size.y_px) << c.what;
        }
    }
}

// A window manager's frame as the window test's draws it: a 20-pixel title bar, 1-pixel borders.
constexpr frontends::FrameBorders thin{20, 1, 1, 1};
const ScreenRect screen_960{0, 0, 1280, 960};
const ScreenRect screen_1440{0, 0, 2560, 1440};

TEST(WindowFrame, ScaleLeavesRoomForTheFrame) {
    struct Case {
        const char* what;
        int asked;
        ScreenRect usable;
        frontends::FrameBorders frame;
        int want;
    } cases[] = {
        {"no frame: 480 lines fit twice in 960", 0, screen_960, {}, 2},
        {"a title bar: only once", 0, screen_960, thin, 1},
        {"1440 lines and a title bar: twice", 0, screen_1440, thin, 2},
        {"1440 lines, no frame: three times", 0, screen_1440, {}, 3},
        {"1080 less a panel, the assumed frame", 0, {0, 30, 1920, 1050}, frontends::assumed_frame, 2},
        {"asked for more than fits", 4, {0, 0, 1920, 1080}, {}, 2},
        {"asked for less", 1, screen_1440, thin, 1},
        {"a screen smaller than scale 1", 0, {0, 0, 300, 200}, thin, 1},
        {"a nonsense frame is bounded", 0, screen_1440, {-50, 99999, 0, 0}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontends::fitting_scale(c.asked, 640, 480, c.usable, c.frame), c.want) << c.what;
}

TEST(WindowFrame, RememberedWindowFitsWithItsFrame) {
    const std::vector<ScreenRect> one = {screen_960};
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
    struct Case {
        const char* what;
        ScreenRect wanted;
        std::vector<ScreenRect> displays;
        ScreenRect want;
    } cases[] = {
        {"maximised last time: as it was", {1, 20, 1278, 939}, one, {1, 20, 1278, 939}},
        {"remembered without the frame: moved in and shrunk",
         {0, 0, 1280, 960},
         one,
         {1, 20, 1278, 939}},
        {"bottom off the screen: moved up", {100, 900, 800, 600}, one, {100, 359, 800, 600}},
        {"on the second display, under its top edge",
         {1925, 0, 800, 600},
         two,
         {1925, 20, 800, 600}},
    };
    for (const Case& c : cases) {
        const Placement p = frontends::place_window(c.wanted, true, c.displays, thin);
        EXPECT_TRUE(p.keep_position) << c.what;
        EXPECT_EQ(p.size, c.want) << c.what;
        EXPECT_TRUE(frontends::frame_fits(p.size, thin, c.displays)) << c.what;
    }
}

TEST(WindowFrame, OpeningWindowAndItsFrameFitTheScreen) {
    const std::vector<ScreenRect> one = {screen_960};
    struct Case {
        const char* what;
        int asked;
        WindowSettings saved;
        std::vector<ScreenRect> displays;
        frontends::OpeningRect want;
    } cases[] = {
        {"nothing remembered: the frame centred", 0, {}, one, {{320, 249, 640, 480}, false}},
        {"at 2560x1440: scale 2, centred", 0, {}, {screen_1440}, {{640, 249, 1280, 960}, false}},
        {"remembered", 0, {800, 600, 100, 50, false}, one, {{100, 50, 800, 600}, false}},
        {"maximised last time", 0, {1278, 939, 1, 20, false}, one, {{1, 20, 1278, 939}, false}},
        {"--scale=3 where only 1 fits, at the remembered place",
         3,
         {800, 600, 100, 50, false},
         one,
         {{100, 50, 640, 480}, false}},
        {"remembered off every display: centred",
         0,
         {800, 600, -5000, 100, false},
         one,
         {{240, 189, 800, 600}, false}},
        {"no display known: the window system places it", 2, {}, {}, {{0, 0, 1280, 960}, true}},
    };
    for (const Case& c : cases) {
        const frontends::OpeningRect r = frontends::opening_rect(c.asked, c.saved, c.displays, thin);
        EXPECT_EQ(r.rect, c.want.rect) << c.what;
        EXPECT_EQ(r.centred, c.want.centred) << c.what;
        if (!r.centred) {
            EXPECT_TRUE(frontends::frame_fits(r.rect, thin, c.displays)) << c.what;
        }
    }
}

TEST(WindowFrame, FitsOnlyWhollyInsideOneDisplay) {
    const std::vector<ScreenRect> two = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
    struct Case {
        const char* what;
        ScreenRect window;
        frontends::FrameBorders frame;
        bool want;
    } cases[] = {
        {"maximised inside its frame", {1, 20, 1278, 939}, thin, true},
        {"the title bar above the top", {0, 0, 640, 480}, thin, false},
        {"no frame, the whole display", {0, 0, 1920, 1050}, {}, true},
        {"bottom border one line off", {1, 20, 800, 1030}, thin, false},
        {"on the second display", {1921, 20, 800, 600}, thin, true},
        {"across both", {1800, 20, 800, 600}, thin, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frontends::frame_fits(c.window, c.frame, two), c.want) << c.what;
}

TEST(WindowSettings, FileIsWrittenWholeAndOnlyASmallRegularFileIsRead) {
    namespace fs = std::filesystem;
    // A folder of this process's own: another build's tests may run at the same time.
    const fs::path dir =
        fs::path(testing::TempDir()) / ("window_settings_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string file = (dir / "brakvik" / "window.conf").string();
    std::string error;
    EXPECT_EQ(frontends::load_window_settings(file), WindowSettings{});
    ASSERT_TRUE(frontends::save_window_settings(file, {800, 600, 1, 2, false}, error)) << error;
    EXPECT_EQ(frontends::load_window_settings(file), (WindowSettings{800, 600, 1, 2, false}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "brakvik"), fs::directory_iterator()), 1)
        << "a temporary file was left behind";

    std::ofstream(file) << "width=900\n" << std::string(5000, '#');
    EXPECT_EQ(frontends::load_window_settings(file), WindowSettings{}) << "a huge file";
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_EQ(frontends::load_window_settings(file), WindowSettings{}) << "a folder";
    EXPECT_FALSE(frontends::save_window_settings(file, {}, error)) << "over a folder";
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(frontends::load_window_settings("/dev/zero"), WindowSettings{});
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(frontends::load_window_settings(file), WindowSettings{}) << "a FIFO, without waiting";
    fs::remove_all(dir);
}

} // namespace
