// A headless window system for the control tests, with a plain window class to own and
// hold controls, and a few ways to find what the controls put on the screen.
#pragma once

#include "pm/ctls.h"
#include "pm/gpi.h"
#include "pm/pm.h"
#include "pm/win.h"
#include "support/msg_recorder.h"
#include "testing/harness.h"

#include <gtest/gtest.h>
#include <string>

inline constexpr PCSZ plain_class = "test.plain";

inline MRESULT PlainWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_PAINT) {
        RECTL rect {};
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
        WinQueryWindowRect(hwnd, &rect);
        WinFillRect(hps, &rect, CLR_PALEGRAY);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class ControlsTest : public ::testing::Test {
public:
    // The screen reports dpi: 96, or another for the controls at a larger scale.
    explicit ControlsTest(double dpi = 96)
    {
        if (dpi != 96)
            session.set_dpi(dpi);
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, plain_class, PlainWndProc, 0, 0);
    }
    ~ControlsTest() override
    {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }

    // A visible top-level window of the plain class.
    HWND plain_window(LONG x, LONG y, LONG cx, LONG cy)
    {
        HWND hwnd = WinCreateWindow(
            HWND_DESKTOP, plain_class, "", WS_VISIBLE, x, y, cx, cy, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        session.pump();
        return hwnd;
    }

    // A frame with a title bar, system menu and minimise button (or the buttons that
    // `buttons` names) around a plain client.
    HWND standard_frame(
        HWND* client, LONG x = 200, LONG y = 300, LONG cx = 320, LONG cy = 90, ULONG buttons = FCF_MINBUTTON)
    {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | buttons | FCF_DLGBORDER;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, plain_class, "Frame", 0, NULLHANDLE, 1, client);
        WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
        session.pump();
        return frame;
    }

    // The first visible top-level of the role, or NULLHANDLE.
    HWND shown_top_level(display::Role role) const
    {
        for (auto tl : session.driver()->top_levels()) {
            auto info = session.driver()->info(tl);
            if (info && info->visible && info->role == role)
                return pm::window_of_top_level(tl);
        }
        return NULLHANDLE;
    }

    static SWP position(HWND hwnd)
    {
        SWP swp {};
        WinQueryWindowPos(hwnd, &swp);
        return swp;
    }

    headless::Session session;
    HAB hab { NULLHANDLE };
    HMQ hmq { NULLHANDLE };
};

// The messages of one id that a window got, in order.
inline std::vector<Received> received(MsgRecorder const& recorder, HWND hwnd, ULONG msg)
{
    std::vector<Received> out;
    for (auto const& r : recorder.log())
        if (r.hwnd == hwnd && r.msg == msg)
            out.push_back(r);
    return out;
}
