// The settings folder: XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
#include <gtest/gtest.h>

#include "files/config_dir.h"

namespace {

// Runs config_dir over a table of variable pairs, null standing for an unset variable, and
// compares each resulting path, trailing slashes and a root folder included.
TEST(ConfigDir, FollowsTheXdgRules) {
    struct Case {
        const char* xdg;
        const char* home;
        // Empty when neither variable gives an absolute path, as with "cfg" and "home".
        const char* want;
    } cases[] = {
        {"/cfg", "/home/a", "/cfg/brakvik"},
        {"/cfg/", "/home/a", "/cfg/brakvik"},
        {nullptr, "/home/a", "/home/a/.config/brakvik"},
        {"", "/home/a/", "/home/a/.config/brakvik"},
        {"relative/cfg", "/home/a", "/home/a/.config/brakvik"},
        {nullptr, "/", "/.config/brakvik"},
        {"/", nullptr, "/brakvik"},
        {nullptr, nullptr, ""},
        {"cfg", "home", ""},
    };
    // A null pointer must not be streamed as text, so the failure message puts a word in its
    // place.
    for (const Case& c : cases)
        EXPECT_EQ(files::config_dir(c.xdg, c.home), c.want)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

} // namespace
