// The web build has no libpng (emscripten's port is fetched from the network, and the page's
// pictures are the browser's to save): writing a PNG fails, so --screenshot says it cannot.
#include "frontends/png_file.h"

namespace frontends {

namespace {

std::string no_png(const std::string& path) {
    return path + ": this build writes no PNG pictures";
}

} // namespace

std::string write_png_rgb(const std::string& path, int, int, const uint32_t*) {
    return no_png(path);
}

std::string write_png_indexed(const std::string& path, int, int, const uint8_t*, const uint8_t*) {
    return no_png(path);
}

} // namespace frontends
