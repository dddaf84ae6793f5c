// Key notation: parsing scripts and writing the tokens of a recording.
#include "keys/keyscript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "files/safe_file.h"
#include "keys/key_table.h"
#include "pc/cp865.h"

namespace keys {

using pc::Key;

namespace {

// A name as an error message quotes it: a long one cut short after a few characters (never
// inside a UTF-8 character), so that a megabyte of "<aaaa..." makes no megabyte message.
std::string quoted_name(std::string_view name) {
    constexpr int shown = 20;
    std::size_t end = 0;
    for (int chars = 0; end < name.size(); ++end) {
        if ((static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) continue;
        if (chars++ == shown) break;
    }
    if (end == name.size()) return std::string(name);
    return std::string(name.substr(0, end)) + "...";
}

constexpr std::string_view comfort_word = "comfort";
constexpr std::string_view levels_word = "levels";

// The seed and the words after it on a first line "# brakvik keys seed=N [comfort] [levels]";
// anything else there leaves the line a plain comment.
void read_header(std::string_view first_line, KeyScript& out) {
    constexpr std::string_view prefix = "# brakvik keys seed=";
    if (first_line.substr(0, prefix.size()) != prefix) return;
    std::string_view rest = first_line.substr(prefix.size());
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\r' || rest.back() == '\t'))
        rest.remove_suffix(1);
    const std::string_view digits = rest.substr(0, rest.find(' '));
    std::string_view words = rest.substr(digits.size());
    while (!words.empty() && words.front() == ' ')
        words.remove_prefix(1);
    bool comfort = false, levels = false;
    if (words.substr(0, comfort_word.size()) == comfort_word &&
        (words.size() == comfort_word.size() || words[comfort_word.size()] == ' ')) {
        comfort = true;
        words.remove_prefix(comfort_word.size());
        while (!words.empty() && words.front() == ' ')
            words.remove_prefix(1);
    }
    if (words == levels_word) {
        levels = true;
        words = {};
    }
    if (!words.empty()) return;
    uint32_t v = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return;
    out.seed = v;
    out.input_comfort = comfort;
    out.computer_levels = levels;
}

} // namespace

bool parse_key_script(std::string_view text, KeyScript& out, KeyScriptError& err) {
    out = KeyScript{};
    read_header(text.substr(0, text.find('\n')), out);
    int line = 1;
    std::size_t line_start = 0;
    bool ahead = false;
    auto fail = [&](std::size_t at, std::string msg) {
        err.line = line;
        // Columns count characters, so that a name with ø before the fault does not shift it.
        err.column = 1;
        for (std::size_t j = line_start; j < at; ++j)
            err.column += (static_cast<unsigned char>(text[j]) & 0xC0) != 0x80;
        err.message = std::move(msg);
        return false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            line_start = ++i;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == '<') {
            // The name ends at the first '>' or line end; the scan goes no further, and the
            // parse goes on after it, so a line of a million keys is read once.
            const std::size_t close = text.find_first_of(">\n", i + 1);
            if (close == std::string_view::npos || text[close] != '>')
                return fail(i, "unterminated key name (missing '>')");
            const std::string_view name = text.substr(i + 1, close - i - 1);
            if (name == "ahead") {
                if (ahead) return fail(i, "<ahead> twice in a row");
                ahead = true;
            } else {
                auto k = key_named(name);
                if (!k) return fail(i, "unknown key <" + quoted_name(name) + ">");
                if (ahead && k->event != 0) return fail(i, "<ahead> before a hand-over");
                k->ahead = ahead;
                ahead = false;
                out.keys.push_back(*k);
            }
            i = close + 1;
        } else if (types_itself(c)) {
            out.keys.push_back(Key{c, 0, ahead});
            ahead = false;
            ++i;
        } else if (c >= 0x80) {
            // A UTF-8 character types its code page 865 code: "Bjørn" types ø as 9Bh.
            std::string_view rest = text.substr(i);
            const char32_t cp = pc::pop_utf8(rest);
            const int code = pc::unicode_to_cp865(cp);
            if (code < 0) {
                char buf[80];
                if (cp == 0xFFFD && text.substr(i, 3) != "\xEF\xBF\xBD")
                    std::snprintf(buf, sizeof buf, "byte 0x%02X is not UTF-8 (use <xHH>)", c);
                else
                    std::snprintf(buf, sizeof buf, "U+%04X is not in code page 865 (use <xHH>)",
                                  static_cast<unsigned>(cp));
                return fail(i, buf);
            }
            out.keys.push_back(Key{static_cast<uint8_t>(code), 0, ahead});
            ahead = false;
            i = text.size() - rest.size();
        } else {
            char buf[64];
            std::snprintf(buf, sizeof buf, "character 0x%02X is not key notation (use <xHH>)", c);
            return fail(i, buf);
        }
    }
    if (ahead) return fail(text.size(), "<ahead> with no key after it");
    return true;
}

std::string key_script_header(uint32_t seed, bool input_comfort, bool computer_levels) {
    // Appended piece by piece: GCC 12 warns wrongly (-Wrestrict) about a chain of + here.
    std::string out("# brakvik keys seed=");
    out.append(std::to_string(seed));
    if (input_comfort) out.append(" ").append(comfort_word);
    if (computer_levels) out.append(" ").append(levels_word);
    out.push_back('\n');
    return out;
}

Recording::~Recording() {
    close();
}

bool Recording::open(const std::string& path, std::string& error) {
    close();
    path_ = path;
    final_note_.clear();
    constexpr int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    // Made anew when nothing is there, so that a recording that comes to nothing can be
    // taken away again; what was there (a file, /dev/stdout, a pipe) is only written.
    fd_ = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    made_ = fd_ >= 0;
    if (fd_ < 0 && errno == EEXIST) fd_ = ::open(path.c_str(), flags | O_TRUNC);
    // A link to a file not yet there.
    if (fd_ < 0 && errno == ENOENT) fd_ = ::open(path.c_str(), flags | O_CREAT | O_TRUNC, 0666);
    if (fd_ < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void Recording::write(std::string_view text) {
    if (fd_ < 0) return;
    const int error = files::write_all(
        fd_, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (error == 0) return;
    const bool remove = empty_and_own();
    ::close(fd_);
    fd_ = -1;
    stop(error, remove);
    std::fprintf(stderr, "brakvik: cannot write %s: %s; the game plays on unrecorded\n",
                 path_.c_str(), std::strerror(error));
}

void Recording::close() {
    if (fd_ < 0) return;
    const bool remove = empty_and_own();
    const int closed = ::close(fd_);
    const int error = errno;
    fd_ = -1;
    if (closed != 0)
        stop(error, remove);
    else if (remove) // a run that ended before its first line (a front end refused)
        ::unlink(path_.c_str());
}

// Only the file made here, still at its name and still a regular file, never a device.
bool Recording::empty_and_own() const {
    struct stat at_fd {};
    struct stat at_name {};
    return made_ && fd_ >= 0 && ::fstat(fd_, &at_fd) == 0 && S_ISREG(at_fd.st_mode) &&
           at_fd.st_size == 0 && ::lstat(path_.c_str(), &at_name) == 0 &&
           at_name.st_dev == at_fd.st_dev && at_name.st_ino == at_fd.st_ino;
}

void Recording::stop(int error, bool remove) {
    // A file of this program's own with nothing in it is no recording.
    const bool removed = remove && ::unlink(path_.c_str()) == 0;
    final_note_ = "cannot write " + path_ + ": " + std::strerror(error) + "; " +
                  (removed ? "nothing was recorded, and the empty file is removed"
                           : "the recording stopped there");
}

namespace {

// Each key's notation, typed-ahead keys marked, a line per Enter.
template <typename Write> std::function<void(const Key&)> key_lines(Write write) {
    return [write, on_line = 0](const Key& k) mutable {
        const std::string token = key_token(k);
        if (token.empty()) return;
        std::string text = k.ahead ? "<ahead>" + token : token;
        // A line per Enter keeps recordings readable, and a hand-over ends a line; long runs
        // of other keys wrap too.
        if (k.ascii == ascii::enter || k.event != 0 || ++on_line >= 20) {
            text += '\n';
            on_line = 0;
        } else {
            text += ' ';
        }
        write(text);
    };
}

} // namespace

std::function<void(const Key&)> key_writer(std::FILE* out) {
    return key_lines([out](const std::string& text) {
        std::fputs(text.c_str(), out);
        std::fflush(out);
    });
}

std::function<void(const Key&)> key_writer(Recording& out) {
    return key_lines([&out](const std::string& text) { out.write(text); });
}

} // namespace keys
