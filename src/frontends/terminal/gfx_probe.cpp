// The probe's parser: it looks for the three answers anywhere in what came back.
#include "frontends/terminal/gfx_probe.h"

#include <algorithm>
#include <vector>

#include "frontends/terminal/kitty.h"

namespace frontends::term {

namespace {

// The numbers of a parameter list "a;b;c".
std::vector<int> numbers(std::string_view params) {
    std::vector<int> out;
    int v = 0;
    bool any = false;
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            v = std::min(v * 10 + (c - '0'), 100000);
            any = true;
        } else if (c == ';') {
            out.push_back(any ? v : 0);
            v = 0;
            any = false;
        }
    }
    out.push_back(any ? v : 0);
    return out;
}

} // namespace

std::string probe_query() {
    return kitty_query(probe_image_id) + "\x1b[16t\x1b[c";
}

ProbeAnswer parse_probe_answer(std::string_view bytes) {
    ProbeAnswer a;
    const std::string kitty_ok = "\x1b_Gi=" + std::to_string(probe_image_id) + ";OK";
    a.kitty = bytes.find(kitty_ok) != std::string_view::npos;
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 2)) {
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';' || bytes[end] == '?'))
            ++end;
        if (end == bytes.size()) break;
        const std::string_view params = bytes.substr(at + 2, end - at - 2);
        if (bytes[end] == 'c' && !params.empty() && params[0] == '?') {
            a.finished = true;
            const std::vector<int> attrs = numbers(params.substr(1));
            for (std::size_t i = 1; i < attrs.size(); ++i) // the first is the terminal's class
                if (attrs[i] == 4) a.sixel = true;
        } else if (bytes[end] == 't') {
            const std::vector<int> v = numbers(params);
            if (v.size() == 3 && v[0] == 6) a.cell = CellSize{v[2], v[1]};
        }
    }
    return a;
}

} // namespace frontends::term
