// The Close codes' names.
#include "net/close_code.h"

namespace net {

// Maps a close code to a fixed word through a switch with no default, so a value outside the
// enumerators falls through to "unknown"; the strings are literals, which a caller must not free.
const char* close_code_name(CloseCode code) {
    switch (code) {
    case CloseCode::bye:
        return "bye";
    case CloseCode::version:
        return "version";
    case CloseCode::malformed:
        return "malformed";
    case CloseCode::no_room:
        return "no_room";
    case CloseCode::room_full:
        return "room_full";
    case CloseCode::bad_token:
        return "bad_token";
    case CloseCode::limited:
        return "limited";
    case CloseCode::server_going:
        return "server_going";
    case CloseCode::other:
        return "other";
    }
    return "unknown";
}

} // namespace net
