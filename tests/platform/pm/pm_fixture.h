// A running window system on a headless screen, with two plain window classes.
#pragma once

#include "pm/pm.h"
#include "pm/win.h"
#include "testing/harness.h"

#include <gtest/gtest.h>

inline constexpr PCSZ PlainClass = "test.plain"; // no class styles
inline constexpr PCSZ NotifyClass = "test.notify"; // CS_MOVENOTIFY | CS_SIZEREDRAW

inline MRESULT PlainWndProc(HWND hwnd, ULONG msg, MPARAM m1, MPARAM m2) { return WinDefWindowProc(hwnd, msg, m1, m2); }

class PmTest : public ::testing::Test {
public:
    PmTest()
    {
        WinRegisterClass(hab, PlainClass, PlainWndProc, 0, 16);
        WinRegisterClass(hab, NotifyClass, PlainWndProc, CS_MOVENOTIFY | CS_SIZEREDRAW, 16);
    }
    ~PmTest() override { WinDestroyMsgQueue(hmq); }

    HWND child(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 1, PCSZ cls = PlainClass)
    {
        return WinCreateWindow(parent, cls, "", WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, nullptr, nullptr);
    }
    // A frame with a dialog border and a client of NotifyClass, placed and sized.
    HWND frame(
        ULONG fcf = FCF_DLGBORDER, HWND* client = nullptr, LONG x = 100, LONG y = 100, LONG cx = 200, LONG cy = 100)
    {
        HWND c = NULLHANDLE;
        HWND f = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &fcf, NotifyClass, "Test", 0, NULLHANDLE, 1, &c);
        WinSetWindowPos(f, HWND_TOP, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
        if (client)
            *client = c;
        session.pump();
        return f;
    }

    headless::Session session;
    HAB hab { WinInitialize(0) };
    HMQ hmq { WinCreateMsgQueue(hab, 0) };
};
