// The bar window: its globals and the operations other parts of the program call.
#pragma once

#include "pm/types.h"

extern HWND hwndMain; // the client window
extern HWND hwndButton; // the mail button, id 22
extern HWND hwndMenu; // the popup menu shown last
extern HBITMAP hbm; // no new mail (bitmap 20)
extern HBITMAP hbm2; // new mail (bitmap 21)
extern HBITMAP hcbm; // the bitmap on the button now
extern HBITMAP hbmbg; // the background pattern (bitmap 18)
extern SWP winpos; // the frame's last known position
extern LONG xWidth; // pixels kept at the right for the button
extern ULONG ulTextLen;
extern ULONG ulNewTextLen;
extern ULONG idTimer1, idTimer2, idTimer3;

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Draws the background and the text into the paint's space.
BOOL UpdateWindow(HWND hwnd, HPS hps);
// Fits the frame to the text and puts it at winpos.x, winpos.y.
void SizeWindow(HWND hwnd);
// The polling timer's period for the stored interval: at least a minute, so that a damaged
// record cannot make the bar ask its server every clock tick, and at most what 32 bits hold.
ULONG MailPollPeriod();
// Snapshots the text, composes it anew and fits the frame to it: what a changed setting runs.
void RefreshBar();
// Removes or re-creates the frame's title bar, system menu and minimise button.
void framecontrols(HWND hwnd);
// Puts the bar text on the clipboard.
void copytoclip();
// Pixels drawn for a 96-dpi screen, at the screen's own resolution: icons are 32 pixels there.
LONG ScreenPixels(LONG lPixels);
