// The whole program on the fake kernel and a headless screen, started in a fresh directory.
// run() starts OrvelMain and runs each step when its loop goes idle; after the last step
// the loop is told to quit, and teardown saves the settings as it always does.
#pragma once

#include "bar/bar.h"
#include "kernel/fake/fake_kernel.h"
#include "mail/mail.h"
#include "pm/gpi.h"
#include "pm/pm.h"
#include "pm/win.h"
#include "shell/globals.h"
#include "shell/orvel.h"
#include "shell/settings.h"
#include "status/bartext.h"
#include "support/temp_dir.h"
#include "testing/harness.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Steps = std::vector<std::function<void()>>;

class App : public ::testing::Test {
public:
    App()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        dir.enter();
        session.clock().set_wall_time(1798207509); // 2026-12-25 14:05:09 UTC
        session.clock().set_boot_ms(3723000); // 1h 2m 3s up
        kernel.set_config_sys("SWAPPATH=C:\\OS2\\SYSTEM 2048 4096\r\n");
        kernel.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", 16u << 20);
        SetDefaultSettings(settings);
        reset_program();
    }

    // The globals a process starts with; each run here is a fresh start of the program.
    static void reset_program()
    {
        hwndMain = hwndButton = hwndMenu = NULLHANDLE;
        xWidth = 0;
        ulTextLen = ulNewTextLen = 0;
        idTimer1 = idTimer2 = idTimer3 = 0;
        szBar[0] = szOldBar[0] = '\0';
        lMessages = -2;
        lOldMessages = -2;
        std::memset(&myset, 0, sizeof myset);
    }

    // Writes `settings` as the settings file the next run loads.
    void save_settings_file() const
    {
        std::ofstream(SettingsFileName, std::ios::binary)
            .write(reinterpret_cast<char const*>(&settings), sizeof settings);
    }

    // Every step must run, unless the test says how many it expects (steps that only run
    // when something shows up that shouldn't).
    int run(Steps steps, bool write_settings = true, std::size_t expect_steps = SIZE_MAX)
    {
        if (write_settings)
            save_settings_file();
        reset_program();
        // A step that never runs would pass silently: count them.
        std::size_t ran = 0, count = expect_steps == SIZE_MAX ? steps.size() : expect_steps;
        for (auto& step : steps)
            step = [&ran, step] {
                ++ran;
                step();
            };
        int result = session.run_script(std::move(steps), OrvelMain);
        EXPECT_EQ(ran, count) << "steps run";
        EXPECT_FALSE(pm::idle_hook_starved());
        return result;
    }

    static HWND frame() { return WinQueryWindow(hwndMain, QW_PARENT); }
    display::Rect frame_rect() const { return session.rect(frame()); }
    static SWP frame_pos()
    {
        SWP swp {};
        WinQueryWindowPos(frame(), &swp);
        return swp;
    }
    static RECTL client_rect()
    {
        RECTL rcl {};
        WinQueryWindowRect(hwndMain, &rcl);
        return rcl;
    }
    // A point of the client, in screen coordinates when used.
    static headless::Where on_client(LONG x, LONG y) { return headless::Where(hwndMain, POINTL { x, y }); }

    // Drags the bar by (dx, dy) with button 1. The pointer first moves a few pixels inside
    // the bar, where the frame's tracking starts; from there the frame follows it exactly.
    void drag_bar_by(LONG dx, LONG dy)
    {
        POINTL at = on_client(30, 7).resolve();
        session.drag(at, POINTL { at.x + dx, at.y + dy });
    }

    // The width the bar's font gives the current text, measured as the program measures it.
    static LONG text_width()
    {
        HPS hps = WinGetPS(hwndMain);
        POINTL aptl[TXTBOX_COUNT] {};
        GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(szBar)), szBar, TXTBOX_COUNT, aptl);
        WinReleasePS(hps);
        return aptl[TXTBOX_BOTTOMRIGHT].x;
    }
    static LONG line_height()
    {
        HPS hps = WinGetPS(hwndMain);
        FONTMETRICS fm {};
        GpiQueryFontMetrics(hps, sizeof fm, &fm);
        WinReleasePS(hps);
        return fm.lMaxBaselineExt;
    }

    // The frame's pixels; pixel(image, x, y) reads PM coordinates (origin lower left).
    display::Image capture() const { return session.capture(frame()); }
    static std::uint32_t pixel(display::Image const& image, int x, int y)
    {
        return image.pixels[static_cast<std::size_t>(image.cy - 1 - y) * image.cx + x] & 0xFFFFFF;
    }
    // The client's pixel at (x, y) of the client.
    std::uint32_t client_pixel(LONG x, LONG y) const
    {
        POINTL p { x, y };
        WinMapWindowPoints(hwndMain, frame(), &p, 1);
        return pixel(capture(), p.x, p.y);
    }
    // Paints one pixel of the client red, outside any paint, to see whether a later paint
    // covers it.
    static void mark(LONG x, LONG y)
    {
        HPS hps = WinGetPS(hwndMain);
        RECTL rcl { x, y, x + 1, y + 1 };
        WinFillRect(hps, &rcl, CLR_RED);
        WinReleasePS(hps);
    }
    static std::string artifacts_dir()
    {
        char const* env = std::getenv("ORVEL_ARTIFACTS");
        std::string path = env && *env ? env : "/tmp/orvel-artifacts";
        std::filesystem::create_directories(path);
        return path;
    }

    TempDir dir;
    kernel::FakeKernel kernel;
    kernel::FakeKernelScope kernel_scope { kernel };
    headless::Session session;
    SETTINGS settings {};
};
