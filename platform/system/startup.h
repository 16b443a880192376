// The platform's start-up: which backend WinInitialize opens.
#pragma once

#include "display/driver.h"

#include <functional>
#include <memory>

namespace startup {

using DriverFactory = std::function<std::unique_ptr<display::Driver>()>;

// From now on WinInitialize takes its backend from the factory instead of opening the X
// display (the test harness installs a headless one). An empty factory restores X.
void set_driver_factory(DriverFactory factory);

// Whether WinTerminate ends the process (one line on stderr, status 1) after a lost display,
// as X clients do. On unless the test harness turns it off.
void set_exit_on_lost_display(bool exit);

// The backend WinInitialize opened, or nullptr outside WinInitialize/WinTerminate.
display::Driver* current_driver();

}
