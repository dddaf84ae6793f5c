// The words a Close code is logged and shown with.
#pragma once

#include "net/message.h"

namespace net {

// "bye", "no_room", ...: the code's name as the wire's list gives it.
const char* close_code_name(CloseCode code);

} // namespace net
