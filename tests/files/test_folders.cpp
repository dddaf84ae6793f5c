// The folders' rules: the XDG base directories for the state and the settings, a relative or
// empty variable passed over, HOME needed and absolute; new folders made for the user alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "files/folders.h"

namespace {

// Checks the choice of folder as a pure function of strings passed in, so the environment of the
// test run plays no part, and then the making of folders on the real file system. The general
// rule, base_dir_folder, is tried over a table for both bases; state_dir and config_dir are then
// held to the same answers for the game's own name. Only the last test touches the disk, under a
// temporary folder that it removes at the end.
TEST(Folders, FollowTheXdgRules) {
    using files::BaseDir;
    struct Case {
        BaseDir base;
        const char* xdg;
        const char* home;
        // An empty path means that no folder could be chosen; HOME matters only when the XDG
        // variable is passed over, so "/st" with a relative home still gives "/st/brakvik".
        const char* want;
    } cases[] = {
        {BaseDir::config, "/cfg", "/home/a", "/cfg/brakvik"},
        {BaseDir::config, "/cfg/", "/home/a", "/cfg/brakvik"},
        {BaseDir::config, nullptr, "/home/a", "/home/a/.config/brakvik"},
        {BaseDir::config, "", "/home/a/", "/home/a/.config/brakvik"},
        {BaseDir::config, "relative/cfg", "/home/a", "/home/a/.config/brakvik"},
        {BaseDir::config, nullptr, "/", "/.config/brakvik"},
        {BaseDir::config, "/", nullptr, "/brakvik"},
        {BaseDir::config, nullptr, nullptr, ""},
        {BaseDir::config, "cfg", "home", ""},
        {BaseDir::state, "/st/", "/home/a", "/st/brakvik"},
        {BaseDir::state, "/st", "relative", "/st/brakvik"},
        {BaseDir::state, "relative", "/home/a", "/home/a/.local/state/brakvik"},
        {BaseDir::state, "", "/home/a", "/home/a/.local/state/brakvik"},
        {BaseDir::state, nullptr, "/home/a", "/home/a/.local/state/brakvik"},
        {BaseDir::state, nullptr, "relative", ""},
        {BaseDir::state, nullptr, "", ""},
        {BaseDir::state, "", nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::base_dir_folder(c.base, "brakvik", c.xdg, c.home), c.want)
            << (c.base == BaseDir::state ? "state " : "config ") << (c.xdg ? c.xdg : "(unset)")
            << " " << (c.home ? c.home : "(unset)");
    // The program's name is the last part of the path, so two programs get separate folders under
    // one base.
    EXPECT_EQ(files::base_dir_folder(BaseDir::state, "brakvik-server", nullptr, "/home/a"),
              "/home/a/.local/state/brakvik-server");
    EXPECT_EQ(files::no_base_dir(BaseDir::state),
              "neither XDG_STATE_HOME nor HOME is an absolute path");
}

TEST(Folders, TheGamesOwnFollowTheRulesAndTheOption) {
    // A folder given as the option is taken as it stands: it may be relative, wins over both
    // variables and gets no "brakvik" added.
    EXPECT_EQ(files::state_dir(std::string("here"), "/st", "/home/a"), "here");
    EXPECT_EQ(files::state_dir(std::nullopt, nullptr, "/home/a"), "/home/a/.local/state/brakvik");
    EXPECT_EQ(files::state_dir(std::nullopt, nullptr, nullptr), "");
    EXPECT_EQ(files::config_dir("/cfg", "/home/a"), "/cfg/brakvik");
    EXPECT_EQ(files::config_dir(nullptr, "relative"), "");
}

TEST(Folders, NewFoldersAreTheUsersAloneAndOldOnesKeepTheirMode) {
    namespace fs = std::filesystem;
    char name[] = "/tmp/brakvik-folders-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const fs::path dir = name;
    // mkdtemp makes the folder 0700, the very mode that new folders get. Set to 0750, it shows
    // below whether make_state_dir changed a folder that was already there.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    // With no umask, a folder made with the usual mode would be open to all.
    const mode_t old_umask = umask(0);
    // Neither level exists yet, so one call has to make both, and the mode of each is checked.
    EXPECT_EQ(files::make_state_dir((dir / "a/b").string()), "");
    // The umask belongs to the whole process, so it is put back before anything else makes a file.
    umask(old_umask);
    auto mode = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(stat(p.c_str(), &st), 0) << p;
        // Drops the file type bits and keeps the permissions along with the setuid, setgid and
        // sticky bits.
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(dir / "a"), 0700u);
    EXPECT_EQ(mode(dir / "a/b"), 0700u);
    EXPECT_EQ(mode(dir), 0750u);
    EXPECT_EQ(files::make_state_dir((dir / "a/b").string()), ""); // already there
    EXPECT_EQ(files::make_state_dir(""), "no state folder");
    fs::remove_all(dir);
}

} // namespace
