// Request targets to files of the web folder: checked as text, against the build's list or
// the rule for dotfiles, then resolved and checked again.
#include "server/web_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "files/safe_file.h"

namespace server {

namespace {

// The list in the service worker the web build writes: between "files: {" and its closing
// brace, a line `"NAME": "SHA-256 in hex",` for each file. A worker that is not the build's
// has no such block, and the folder is then served by the rule for dotfiles.
constexpr std::string_view list_begins = "const build = {";
constexpr std::string_view files_begin = "files: {";
// A worker file past this size is not skipped: open_web_folder then refuses the whole folder
// instead of falling back to the dotfile rule.
constexpr std::size_t max_worker = 1u << 20;

// Accepts one path part of 1 to 255 printable ASCII bytes. As a slash is refused, each file a
// worker lists lies directly in the root, and a listed folder serves nothing from subfolders.
bool plain_name(std::string_view name) {
    if (name.empty() || name.size() > 255 || name[0] == '.') return false;
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b >= 0x7F || c == '/' || c == '\\' || c == '%' || c == '"') return false;
    }
    return true;
}

// The names the worker lists, or why they cannot be read.
std::string read_worker_list(std::string_view text, std::set<std::string>& names) {
    // If the outer marker is absent, the inner search starts at npos and finds nothing, so both
    // cases end in the same message.
    const auto begin = text.find(files_begin, text.find(list_begins));
    if (begin == std::string_view::npos) return "it lists no files";
    std::string_view rest = text.substr(begin + files_begin.size());
    for (;;) {
        const auto eol = rest.find('\n');
        if (eol == std::string_view::npos) return "its list of files does not end";
        std::string_view line = rest.substr(0, eol);
        rest = rest.substr(eol + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // The comma goes here too, so a closing "}," is seen as "}" and the last entry may come
        // with or without one.
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == ','))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (line.starts_with('}')) break;
        // For `"app.js": "ab12"` the closing quote is at 7, the two characters from 8 must be `:
        // `, and the name is the 6 characters from 1. The hash is not looked at.
        const auto quote = line.find('"', 1);
        if (line[0] != '"' || quote == std::string_view::npos ||
            line.substr(quote + 1, 2) != ": " || !plain_name(line.substr(1, quote - 1)))
            return "a line of its list is not a file's: " + std::string(line.substr(0, 80));
        names.emplace(line.substr(1, quote - 1));
    }
    if (names.empty()) return "it lists no files";
    return {};
}

} // namespace

// Use `out` only when the result is empty: a failure while reading the worker leaves the root set
// with no list, which find_web_file would take for a folder under the dotfile rule.
std::string open_web_folder(const std::string& path, WebFolder& out) {
    char resolved[PATH_MAX];
    struct stat st {};
    if (!realpath(path.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode))
        return "cannot serve " + path + ": not a folder";
    out.root = resolved;
    out.listed.reset();
    const files::ReadResult worker =
        files::read_file(out.root + "/sw.js", max_worker, files::Accept::regular);
    if (worker.status == files::ReadStatus::missing) return {};
    // A worker that exists but cannot be read is an error, since nobody can tell then whether the
    // folder has a list to keep to.
    if (worker.status != files::ReadStatus::ok)
        return "cannot serve " + path + ": cannot read its sw.js: " +
               (worker.error.empty() ? std::string("too large") : worker.error);
    const std::string_view text(reinterpret_cast<const char*>(worker.bytes.data()),
                                worker.bytes.size());
    if (text.find(list_begins) == std::string_view::npos) return {}; // another site's worker
    std::set<std::string> names;
    if (std::string err = read_worker_list(text, names); !err.empty())
        return "cannot serve " + path + ": its sw.js is the web build's, but " + err;
    // find_web_file turns "/" into index.html and looks it up in this set, so without the entry
    // the front page would be 404. Names already listed are not doubled.
    names.insert("sw.js");
    names.insert("index.html");
    out.listed = std::move(names);
    return {};
}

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
    // The match is case-sensitive: "A.PNG" falls through to the general type below.
    for (const auto& [ext, type] : types)
        if (path.ends_with(ext)) return std::string(type);
    return "application/octet-stream";
}

WebFile find_web_file(const WebFolder& folder, std::string_view target) {
    const std::string& root = folder.root;
    WebFile out;
    // The query goes before the checks, so a percent sign in it does no harm: "/?a=%41" still
    // gives index.html.
    if (const auto q = target.find('?'); q != std::string_view::npos) target = target.substr(0, q);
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
    // Any two dots in a row count, even inside a name: "/a..b" is 400 as well.
    if (target.find("..") != std::string_view::npos || target.find("//") != std::string_view::npos) {
        out.status = 400;
        return out;
    }
    std::string relative(target.substr(1));
    // "/docs/" becomes "docs/index.html", while "/docs" stays as it is and ends as 404 at the
    // regular-file test if it is a folder.
    if (relative.empty() || relative.back() == '/') relative += "index.html";
    if (folder.listed) {
        if (!folder.listed->contains(relative)) return out;
    } else if (relative[0] == '.' || relative.find("/.") != std::string::npos) {
        return out;
    }
    const std::string joined = root + "/" + relative;
    char resolved[PATH_MAX];
    if (!realpath(joined.c_str(), resolved)) return out;
    const std::string path = resolved;
    // The slash test matters: with root "/srv/web", the path "/srv/web2/a" has the same beginning
    // but '2' where the slash must be. The length test first keeps that index in range.
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/')
        return out; // a link that leads out of the folder
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return out;
    out.status = 200;
    out.path = path;
    // The type follows the name asked for, not that of a link's target.
    out.content_type = content_type_of(relative);
    return out;
}

int open_web_file(const WebFile& file) {
    // Without O_NONBLOCK, a FIFO put at the name since it was found would hold the server.
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    // Asks about the descriptor, not the path, so the answer holds for the very file that will be
    // read, even if the name has been replaced since find_web_file.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace server
