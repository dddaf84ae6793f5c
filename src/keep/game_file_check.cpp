// The page's check of a game file the player opens: the one --load makes, so that a file the
// game would refuse is refused before the page gives up the game it is playing.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "keep/continue_file.h"

// Empty when the game can go on from the `size` bytes at `bytes`, else why not, in the words
// --load uses. The text lives until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* brakvik_check_game_file(const uint8_t* bytes,
                                                                    int size) {
    static std::string why;
    if (size < 0 || (bytes == nullptr && size > 0)) {
        why = "no file";
    } else if (static_cast<std::size_t>(size) > keep::max_continue_file_size) {
        why = "too long";
    } else {
        keep::ContinueFile f;
        why = keep::read_continue_file(
            std::span<const uint8_t>(bytes, static_cast<std::size_t>(size)), false, f);
    }
    return why.c_str();
}
#endif
