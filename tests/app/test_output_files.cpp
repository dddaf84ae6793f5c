// What the program writes beside the game: a recording that fails midway, PNGs made in
// memory and written whole, and how a key script's bad name is quoted.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/png_file.h"
#include "golden_png.h"
#include "keys/keyscript.h"

namespace {

namespace fs = std::filesystem;

class OutputFiles : public ::testing::Test {
  protected:
    OutputFiles()
        : dir_(fs::temp_directory_path() / ("brakvik-outputs-" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        ::getrlimit(RLIMIT_FSIZE, &limit_);
    }
    ~OutputFiles() override {
        ::setrlimit(RLIMIT_FSIZE, &limit_);
        std::signal(SIGXFSZ, SIG_DFL);
        fs::remove_all(dir_);
    }

    // Writes into files fail once they would pass `bytes`, as on a disk that is full.
    void limit_files_to(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        rlimit l = limit_;
        l.rlim_cur = bytes;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &l), 0);
    }
    void unlimit_files() { ::setrlimit(RLIMIT_FSIZE, &limit_); }

    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
    rlimit limit_{};
};

TEST_F(OutputFiles, AFailedRecordingKeepsWhatItHoldsAndNeverAnEmptyFileOfItsOwn) {
    const rlim_t unlimited = RLIM_INFINITY;
    struct Case {
        const char* what;
        bool there_before; // a file of that name was there
        rlim_t limit;      // bytes a file may hold
        bool write;
        bool left; // a file is there after the close
        std::string holds;
        std::string note_ends; // "" for no note
    } cases[] = {
        {"made, closed before its first line", false, unlimited, false, false, "", ""},
        {"made, first write fails", false, 0, true, false, "",
         "File too large; nothing was recorded, and the empty file is removed"},
        {"made, fails midway", false, 10, true, true, "# brakvik ",
         "File too large; the recording stopped there"},
        {"there before, first write fails", true, 0, true, true, "",
         "File too large; the recording stopped there"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir_ / "rec.keys";
        fs::remove(path);
        if (c.there_before) std::ofstream(path) << "an old recording\n";
        keys::Recording rec;
        std::string error;
        ASSERT_TRUE(rec.open(path, error)) << error;
        limit_files_to(c.limit);
        if (c.write) {
            rec.write(keys::key_script_header(1));
            rec.write("a ");
            EXPECT_FALSE(rec.recording());
        }
        rec.close();
        unlimit_files();
        EXPECT_EQ(fs::exists(path), c.left);
        if (c.left) {
            EXPECT_EQ(contents(path), c.holds);
        }
        const std::string& note = rec.final_note();
        EXPECT_TRUE(note.ends_with(c.note_ends)) << note;
        EXPECT_EQ(note.empty(), c.note_ends.empty()) << note;
        if (!note.empty()) {
            EXPECT_TRUE(note.starts_with("cannot write " + path.string() + ": ")) << note;
        }
    }
    // A device is written, never removed; after its first failure nothing more is tried.
    keys::Recording full;
    std::string error;
    ASSERT_TRUE(full.open("/dev/full", error)) << error;
    full.write("a ");
    EXPECT_FALSE(full.recording());
    full.close();
    EXPECT_TRUE(fs::exists("/dev/full"));
    EXPECT_EQ(full.final_note(),
              "cannot write /dev/full: No space left on device; the recording stopped there");
}

TEST_F(OutputFiles, PngsReadBackAsWrittenAndAFailureLeavesNoFile) {
    constexpr int w = 7, h = 3;
    std::vector<uint8_t> indices(w * h), palette(768);
    std::vector<uint32_t> argb(w * h);
    for (int i = 0; i < w * h; ++i) {
        indices[i] = static_cast<uint8_t>(i * 11);
        argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
    }
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<uint8_t>(i * 7 + 1);

    const std::string indexed = (dir_ / "indexed.png").string();
    ASSERT_EQ(frontends::write_png_indexed(indexed, w, h, indices.data(), palette.data()), "");
    golden::Picture back;
    ASSERT_TRUE(golden::read_png(indexed, back));
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.pixels, indices);
    EXPECT_EQ(back.palette, palette);

    const std::string rgb = (dir_ / "rgb.png").string();
    ASSERT_EQ(frontends::write_png_rgb(rgb, w, h, argb.data()), "");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, rgb.c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    ASSERT_EQ(read.size(), argb.size() * 3);
    for (std::size_t i = 0; i < argb.size(); ++i)
        EXPECT_EQ((read[3 * i] << 16) | (read[3 * i + 1] << 8) | read[3 * i + 2],
                  static_cast<int>(argb[i] & 0xFFFFFF));

    // A full disk: the reason, and neither the picture nor a piece of it is left.
    const std::string full = (dir_ / "full.png").string();
    limit_files_to(20); // the signature and a part of the header
    EXPECT_EQ(frontends::write_png_rgb(full, w, h, argb.data()), full + ": File too large");
    unlimit_files();
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    EXPECT_EQ(frontends::write_png_indexed("/dev/full", w, h, indices.data(), palette.data()),
              "/dev/full: No space left on device");
}

// A megabyte of "<aaaa..." is quoted by its first 20 characters, never cut inside one.
TEST(KeyScriptNames, LongUnknownNamesAreQuotedCutShort) {
    std::string oe;
    for (int i = 0; i < 25; ++i)
        oe += "ø";
    const struct {
        std::string name, quoted;
    } cases[] = {
        {std::string(20, 'a'), std::string(20, 'a')},
        {std::string(21, 'a'), std::string(20, 'a') + "..."},
        {std::string(1 << 20, 'a'), std::string(20, 'a') + "..."},
        {oe, oe.substr(0, 40) + "..."},
    };
    for (const auto& c : cases) {
        keys::KeyScript s;
        keys::KeyScriptError err;
        EXPECT_FALSE(keys::parse_key_script("x\n <" + c.name + ">", s, err));
        EXPECT_EQ(err.message, "unknown key <" + c.quoted + ">");
        EXPECT_EQ(err.line, 2);
        EXPECT_EQ(err.column, 2);
    }
}

} // namespace
