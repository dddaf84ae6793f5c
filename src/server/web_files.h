// Which file of the web folder an HTTP request names, refusing anything that could reach
// outside it, and the content type it is sent with. A folder that holds the web build is
// served by the build's own list of its files (the one its service worker keeps), and any
// other never shows a name that begins with a dot (.git, .env).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace server {

struct WebFolder {
    std::string root; // the folder's own resolved path (realpath)
    // Where the folder holds a web build: its files, sw.js and index.html, and only these.
    std::optional<std::set<std::string>> listed;
};

// The folder at `path` in `out`: empty when it can be served, else why not.
std::string open_web_folder(const std::string& path, WebFolder& out);

struct WebFile {
    int status = 404;      // 200, or 400/404 when refused
    std::string path;      // resolved, inside the folder, a regular file
    std::string content_type;
};

// `target` is the request target as it came: "/" means index.html; a query is ignored;
// "..", NUL, backslashes and any percent sign are refused rather than decoded.
WebFile find_web_file(const WebFolder& folder, std::string_view target);

// The file found, opened to be read (a descriptor the caller closes), or -1 when it is no
// longer a regular file.
int open_web_file(const WebFile& file);

std::string content_type_of(std::string_view path);

} // namespace server
