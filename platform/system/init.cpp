// WinInitialize and WinTerminate: open the backend, start the window system over it,
// register the built-in controls, catch the signals that should close the program; at the
// end, a bounded wait for the threads the program started.
#include "base/trace.h"
#include "controls/controls.h"
#include "display/x11/x11.h"
#if ORVEL_HAVE_WAYLAND
#include "display/wayland/wayland.h"
#endif
#include "gpi/space.h"
#include "kernel/kernel.h"
#include "pm/pm.h"
#include "pm/win.h"
#include "system/startup.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace startup {

namespace {

    constexpr HAB the_anchor_block = 0x00000100;
    constexpr std::chrono::milliseconds thread_grace { 1000 };

    struct State {
        DriverFactory factory;
        bool exit_on_lost_display { true };
        std::unique_ptr<display::Driver> driver;
    };

    State& state()
    {
        static State s_state;
        return s_state;
    }

    // Wayland where the compositor offers the layer shell, X11 otherwise (XWayland included);
    // ORVEL_BACKEND=x11 or wayland takes only that one.
    std::unique_ptr<display::Driver> open_backend()
    {
        if (state().factory)
            return state().factory();
        char const* forced = std::getenv("ORVEL_BACKEND");
        std::string_view const wanted = forced ? forced : "";
        if (!wanted.empty() && wanted != "x11" && wanted != "wayland")
            std::fprintf(
                stderr, "orvel: ORVEL_BACKEND=%.32s is neither x11 nor wayland; choosing by the display\n", forced);
#if ORVEL_HAVE_WAYLAND
        char const* wayland_display = std::getenv("WAYLAND_DISPLAY");
        if (wanted == "wayland" || (wanted != "x11" && wayland_display && *wayland_display)) {
            if (auto driver = display::wayland::open())
                return driver;
            if (wanted == "wayland")
                return nullptr;
        }
#else
        if (wanted == "wayland")
            return nullptr;
#endif
        return display::x11::open();
    }

    // The program does not check WinInitialize, so there is no returning without a display.
    [[noreturn]] void no_display()
    {
        char const* forced = std::getenv("ORVEL_BACKEND");
        if (forced && std::string_view(forced) == "wayland") {
#if !ORVEL_HAVE_WAYLAND
            std::fprintf(stderr, "orvel: this build has no Wayland backend\n");
            std::exit(1);
#endif
            char const* socket = std::getenv("WAYLAND_DISPLAY");
            std::fprintf(stderr, "orvel: no Wayland compositor with the layer shell at %s\n",
                socket && *socket ? socket : "($WAYLAND_DISPLAY unset)");
            std::exit(1);
        }
        char const* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "orvel: cannot open display %s\n", name && *name ? name : "($DISPLAY unset)");
        std::exit(1);
    }

    // What is left of the grace, counted from the loop's end, so that the destroy and the save
    // before it count too; a thread still running after it is left, and the trace says so.
    void wait_for_started_threads()
    {
        unsigned const running = kernel::running_threads();
        if (running == 0)
            return;
        auto const now = std::chrono::steady_clock::now();
        auto const deadline = pm::quit_taken_at().value_or(now) + thread_grace;
        TRACE(Kernel, "end: threads running: %u, waiting up to %lld ms", running,
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count()));
        if (!kernel::wait_for_threads_until(deadline))
            TRACE(Kernel, "end: threads left running: %u", kernel::running_threads());
    }

}

void set_driver_factory(DriverFactory factory) { state().factory = std::move(factory); }
void set_exit_on_lost_display(bool exit) { state().exit_on_lost_display = exit; }
display::Driver* current_driver() { return state().driver.get(); }

}

using namespace startup;

HAB WinInitialize(ULONG)
{
    if (state().driver)
        return the_anchor_block;
    state().driver = open_backend();
    if (!state().driver)
        no_display();
    gpi::set_dpi(state().driver->dpi());
    pm::initialize(*state().driver);
    pm::set_display_lost(false);
    controls::register_builtin_classes();
    controls::preload_message_box();
    pm::install_signal_handlers();
    return the_anchor_block;
}

BOOL WinTerminate(HAB hab)
{
    if (hab != the_anchor_block || !state().driver)
        return FALSE;
    pm::remove_signal_handlers();
    // Calls from other threads that still wait are answered with failure; their threads get
    // a moment to end, and a thread that hangs (a mail check on a silent server) is left.
    pm::shutdown();
    wait_for_started_threads();
    state().driver.reset();
    if (pm::display_lost() && state().exit_on_lost_display)
        pm::exit_for_lost_display();
    return TRUE;
}
