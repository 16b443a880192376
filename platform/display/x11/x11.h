// The X11 backend.
#pragma once

#include "display/driver.h"

#include <memory>

namespace display::x11 {

// Opens the display (nullptr: $DISPLAY); nullptr when it can't be opened.
std::unique_ptr<Driver> open(char const* display_name = nullptr);

}
