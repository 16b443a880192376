// A headless window system for the dialog tests, with the tests' two classes registered
// and a few ways to name controls by id.
#pragma once

#include "pm/ctls.h"
#include "pm/pm.h"
#include "pm/win.h"
#include "support/msg_recorder.h"
#include "templates.h"
#include "testing/harness.h"

#include <gtest/gtest.h>
#include <vector>

// What the tests' windows heard.
struct Heard {
    std::vector<ULONG> commands; // WM_COMMAND ids reaching a dialog procedure
    std::vector<ULONG> controls; // WM_CONTROL (id << 16 | code)
    std::vector<ULONG> typed; // characters the typing control took
    std::vector<USHORT> holder; // virtual keys that reached the holder
};
inline Heard g_heard;

inline MRESULT TypingWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_QUERYDLGCODE)
        return MRFROMLONG(DLGC_ENTRYFIELD);
    if (msg == WM_CHAR) {
        USHORT flags = SHORT1FROMMP(mp1);
        if ((flags & KC_CHAR) && !(flags & (KC_ALT | KC_CTRL | KC_KEYUP))) {
            g_heard.typed.push_back(CHARFROMMP(mp1, mp2));
            return MRFROMLONG(TRUE);
        }
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

inline MRESULT HolderWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg == WM_CHAR && (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && !(SHORT1FROMMP(mp1) & KC_KEYUP))
        g_heard.holder.push_back(SHORT2FROMMP(mp2));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class DialogTest : public ::testing::Test {
public:
    DialogTest()
    {
        g_heard = {};
        WinRegisterClass(hab, TypingClass, TypingWndProc, 0, 0);
        WinRegisterClass(hab, HolderClass, HolderWndProc, 0, 0);
    }
    ~DialogTest() override { WinDestroyMsgQueue(hmq); }

    static HWND item(HWND dialog, ULONG id) { return WinWindowFromID(dialog, id); }
    static USHORT focus_id() { return WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID); }
    static USHORT checked(HWND dialog, ULONG id)
    {
        return SHORT1FROMMR(WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, nullptr, nullptr));
    }

    headless::Session session;
    HAB hab { WinInitialize(0) };
    HMQ hmq { WinCreateMsgQueue(hab, 0) };
};
