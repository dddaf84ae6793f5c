// The window's settings file: what a line may say, what is passed over (garbage, huge or
// negative numbers), the text written back, where a remembered window may go, and the file
// written whole through a rename.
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
