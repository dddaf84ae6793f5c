// Finding the picture files: the order of the folders tried, what counts as holding the files,
// and the note that names the folders when none does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/data_dir.h"

namespace {

namespace fs = std::filesystem;

// Folders under a fresh temporary root: "all" holds the three files, "two" lacks graf.raw,
// "odd" has a folder named graf.raw, "none" is empty; an install tree prefix/bin/brakvik with
// the files in prefix/share/brakvik.
class DataDirTest : public testing::Test {
  protected:
    void SetUp() override {
        // One root per test and process: tests run side by side, and so may other builds.
        root = fs::path(testing::TempDir()) /
               ("data_dir_test_" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* d : {"all", "two", "odd", "none", "prefix/bin", "prefix/share/brakvik"})
            fs::create_directories(root / d);
        for (const char* name : app::picture_file_names) {
            std::ofstream(root / "all" / name) << "x";
            std::ofstream(root / "prefix/share/brakvik" / name) << "x";
            if (std::string(name) != "graf.raw") std::ofstream(root / "two" / name) << "x";
            if (std::string(name) != "graf.raw") std::ofstream(root / "odd" / name) << "x";
        }
        fs::create_directories(root / "odd/graf.raw");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string dir(const char* d) const { return (root / d).string(); }

    fs::path root;
};

TEST_F(DataDirTest, HoldsOnlyWithAllThreeAsFiles) {
    EXPECT_TRUE(app::holds_picture_files(dir("all")));
    EXPECT_FALSE(app::holds_picture_files(dir("two")));
    EXPECT_FALSE(app::holds_picture_files(dir("odd")));
    EXPECT_FALSE(app::holds_picture_files(dir("none")));
    EXPECT_FALSE(app::holds_picture_files(dir("missing")));
}

TEST_F(DataDirTest, InstalledFolderIsShareBesideBin) {
    EXPECT_EQ(app::installed_data_dir("/opt/b/bin/brakvik"), "/opt/b/share/brakvik");
    EXPECT_EQ(app::installed_data_dir(""), "");
}

TEST_F(DataDirTest, TriesTheFoldersInOrder) {
    const std::string program = dir("prefix/bin/brakvik");
    const std::string installed = app::installed_data_dir(program);
    struct Case {
        const char* what;
        app::DataPlaces places;
        std::string found; // empty: none
        std::vector<std::string> tried;
    } cases[] = {
        {"--data first", {dir("all"), dir("all"), program, dir("all")}, dir("all"), {dir("all")}},
        {"--data alone, even without the files",
         {dir("two"), dir("all"), program, dir("all")},
         "",
         {dir("two")}},
        {"the current folder before the install",
         {{}, dir("all"), program, dir("none")},
         dir("all"),
         {dir("all")}},
        {"two of three here: the install",
         {{}, dir("two"), program, dir("all")},
         installed,
         {dir("two"), installed}},
        {"then the build folder",
         {{}, dir("none"), dir("none/bin/brakvik"), dir("all")},
         dir("all"),
         {dir("none"), dir("none/share/brakvik"), dir("all")}},
        {"nowhere",
         {{}, dir("none"), dir("odd/bin/brakvik"), dir("two")},
         "",
         {dir("none"), dir("odd/share/brakvik"), dir("two")}},
        {"unknown program and build folder are left out",
         {{}, dir("none"), "", ""},
         "",
         {dir("none")}},
    };
    for (const Case& c : cases) {
        const app::DataSearch s = app::find_data_dir(c.places);
        EXPECT_EQ(s.found.value_or(""), c.found) << c.what;
        EXPECT_EQ(s.tried, c.tried) << c.what;
    }
}

TEST_F(DataDirTest, NoteNamesEveryFolderTried) {
    app::DataSearch s;
    s.tried = {dir("none"), dir("prefix/bin/../share/brakvik")};
    EXPECT_EQ(app::not_found_note(s),
              "brakvik: spillehi.raw, smlfntcp.raw and graf.raw are not all in any of these "
              "folders:\n  " +
                  dir("none") + "\n  " + dir("prefix/share/brakvik") + "\n");
}

} // namespace
