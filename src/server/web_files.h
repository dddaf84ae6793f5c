// Which file of the web folder an HTTP request names, refusing anything that could reach
// outside it, and the content type it is sent with.
#pragma once

#include <string>
#include <string_view>

namespace server {

struct WebFile {
    int status = 404;      // 200, or 400/404 when refused
    std::string path;      // resolved, inside the folder, a regular file
    std::string content_type;
};

// `root` is the folder's own resolved path (realpath). `target` is the request target as
// it came: "/" means index.html; a query is ignored; "..", NUL, backslashes and any percent
// sign are refused rather than decoded.
WebFile find_web_file(const std::string& root, std::string_view target);

std::string content_type_of(std::string_view path);

} // namespace server
