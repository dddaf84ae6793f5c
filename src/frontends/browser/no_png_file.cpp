// The web build has no libpng (emscripten's port is fetched from the network, and the page's
// pictures are the browser's to save): writing a PNG fails, so --screenshot says it cannot.
#include "png_file.h"

namespace frontends {

bool write_png_rgb(const std::string&, int, int, const uint32_t*) {
    return false;
}

bool write_png_indexed(const std::string&, int, int, const uint8_t*, const uint8_t*) {
    return false;
}

} // namespace frontends
