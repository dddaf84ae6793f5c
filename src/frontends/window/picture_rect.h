// The window's 4:3 picture rectangle, shared with the browser's page (frontends/picture_rect.h).
#pragma once

#include "frontends/picture_rect.h"
