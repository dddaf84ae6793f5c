// The web build's front ends: the page, or headless (for timing the game in the page).
#include <emscripten.h>

#include <cstdio>

#include "app/frontend_choice.h"
#include "frontends/browser/browser_frontend.h"

namespace app {

std::unique_ptr<pc::Frontend> make_frontend(const Options& o, Video& v) {
    v = o.video == Video::automatic ? Video::browser : o.video;
    switch (v) {
    case Video::browser:
        return std::make_unique<frontends::BrowserFrontend>();
    case Video::headless:
        return make_headless(o);
    default:
        std::fprintf(stderr, "brakvik: in a browser the game has no window or terminal\n");
        return nullptr;
    }
}

// The page keeps showing the last screen (standard output went to it already) and says that
// the game is over, as a DOS prompt would have.
void leave_frontend(Video video, std::unique_ptr<pc::Frontend>&, int, const std::string&,
                    const std::string&) {
    if (video != Video::browser) return;
    EM_ASM({
        if (Module.brakvikPage) Module.brakvikPage.gameOver();
    });
}

} // namespace app
