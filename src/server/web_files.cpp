// Request targets to files of the web folder: checked as text, then resolved and checked again.
#include "server/web_files.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

namespace server {

// Turns a request target into a regular file under the web root and names its content type by the
// ending. Endings are matched with case, so "a.HTML" gets the fallback type. Malformed targets
// give 400, and anything that does not resolve to a file under the root gives 404.
std::string content_type_of(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript"},
        {".wasm", "application/wasm"},
        {".css", "text/css"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".data", "application/octet-stream"},
        {".txt", "text/plain; charset=utf-8"},
    }};
    for (const auto& [ext, type] : types)
        if (path.ends_with(ext)) return std::string(type);
    return "application/octet-stream";
}

WebFile find_web_file(const std::string& root, std::string_view target) {
    WebFile out;
    if (const auto q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
    // The 1024 bytes include the leading slash but not the query, already cut off.
    if (target.empty() || target[0] != '/' || target.size() > 1024) {
        out.status = 400;
        return out;
    }
    for (char c : target) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b >= 0x7F || c == '%' || c == '\\') {
            out.status = 400;
            return out;
        }
    }
    // Refused anywhere, even inside a name: "/a..b.js" gives 400.
    if (target.find("..") != std::string_view::npos || target.find("//") != std::string_view::npos) {
        out.status = 400;
        return out;
    }
    std::string relative(target.substr(1));
    // "/docs/" becomes "docs/index.html", while "/docs" stays a folder and gets 404 below.
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    const std::string joined = root + "/" + relative;
    char resolved[PATH_MAX];
    if (!realpath(joined.c_str(), resolved)) return out;
    const std::string path = resolved;
    // The slash test matters: with root "/srv/web", "/srv/web-old/a.js" has the same prefix but
    // '-' where '/' must be.
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return out; // a link that leads out of the folder
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return out;
    out.status = 200;
    out.path = path;
    // Goes by the requested name, not by what a link resolved to.
    out.content_type = content_type_of(relative);
    return out;
}

} // namespace server
