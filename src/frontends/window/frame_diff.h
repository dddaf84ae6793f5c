// The window's changed-part finding, shared with the browser's page (frontends/frame_diff.h).
#pragma once

#include "frontends/frame_diff.h"
