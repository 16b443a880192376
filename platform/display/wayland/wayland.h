// The Wayland backend, for compositors that offer the layer shell.
#pragma once

#include "display/driver.h"

#include <memory>

namespace display::wayland {

// Connects to the compositor (nullptr: $WAYLAND_DISPLAY); nullptr when it can't be reached
// or offers no layer shell, the one kind of surface a bar can place itself with.
std::unique_ptr<Driver> open(char const* display_name = nullptr);

}
