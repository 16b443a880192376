// The settings record: every user setting in the fixed 1176-byte layout that is also the
// format of the settings file "orvel.cnf".
#pragma once

#include "pm/types.h"

#include <cstddef>

struct SETTINGS {
    SWP swp; // frame position at the last close; x and y are read back
    LONG fHideFrameCtls; // title bar, system menu and minimise button hidden
    ULONG ulRefreshSecs; // text refresh interval
    LONG ulUnits; // 1 KB, 2 MB
    signed char chDrive; // drive whose free space is shown
    LONG fFloatOnTop;
    LONG fShowDate;
    LONG fShowTime;
    LONG fDateOnButton; // carried, not used
    LONG fShowVMem;
    LONG fShowPMem;
    LONG fShowSwap;
    LONG fShowDisk;
    LONG fCheckMail;
    LONG fShowUptime;
    LONG fShowSeconds;
    LONG fPMemOnButton; // carried, not used
    LONG fShowBackground; // pattern bitmap instead of the plain background colour
    ULONG ulFgColor; // 0x00RRGGBB
    ULONG ulBgColor;
    CHAR szFont[65]; // "9.WarpSans Bold"
    LONG cxSnap;
    LONG cySnap;
    LONG fAutoPosition; // snapping on only when exactly 1
    CHAR szPopServer[128];
    USHORT usPopPort;
    CHAR szPopUser[64];
    CHAR szPopPassword[16];
    CHAR szMailer[256];
    CHAR szMailerDir[256];
    CHAR szMailerParams[256];
    ULONG ulPollMinutes;
};

static_assert(sizeof(SETTINGS) == 1176);
static_assert(offsetof(SETTINGS, swp) == 0x00);
static_assert(offsetof(SETTINGS, fHideFrameCtls) == 0x24);
static_assert(offsetof(SETTINGS, ulRefreshSecs) == 0x28);
static_assert(offsetof(SETTINGS, ulUnits) == 0x2C);
static_assert(offsetof(SETTINGS, chDrive) == 0x30);
static_assert(offsetof(SETTINGS, fFloatOnTop) == 0x34);
static_assert(offsetof(SETTINGS, fShowDate) == 0x38);
static_assert(offsetof(SETTINGS, fShowTime) == 0x3C);
static_assert(offsetof(SETTINGS, fDateOnButton) == 0x40);
static_assert(offsetof(SETTINGS, fShowVMem) == 0x44);
static_assert(offsetof(SETTINGS, fShowPMem) == 0x48);
static_assert(offsetof(SETTINGS, fShowSwap) == 0x4C);
static_assert(offsetof(SETTINGS, fShowDisk) == 0x50);
static_assert(offsetof(SETTINGS, fCheckMail) == 0x54);
static_assert(offsetof(SETTINGS, fShowUptime) == 0x58);
static_assert(offsetof(SETTINGS, fShowSeconds) == 0x5C);
static_assert(offsetof(SETTINGS, fPMemOnButton) == 0x60);
static_assert(offsetof(SETTINGS, fShowBackground) == 0x64);
static_assert(offsetof(SETTINGS, ulFgColor) == 0x68);
static_assert(offsetof(SETTINGS, ulBgColor) == 0x6C);
static_assert(offsetof(SETTINGS, szFont) == 0x70);
static_assert(offsetof(SETTINGS, cxSnap) == 0xB4);
static_assert(offsetof(SETTINGS, cySnap) == 0xB8);
static_assert(offsetof(SETTINGS, fAutoPosition) == 0xBC);
static_assert(offsetof(SETTINGS, szPopServer) == 0xC0);
static_assert(offsetof(SETTINGS, usPopPort) == 0x140);
static_assert(offsetof(SETTINGS, szPopUser) == 0x142);
static_assert(offsetof(SETTINGS, szPopPassword) == 0x182);
static_assert(offsetof(SETTINGS, szMailer) == 0x192);
static_assert(offsetof(SETTINGS, szMailerDir) == 0x292);
static_assert(offsetof(SETTINGS, szMailerParams) == 0x392);
static_assert(offsetof(SETTINGS, ulPollMinutes) == 0x494);

extern SETTINGS myset;

inline constexpr char const* SettingsFileName = "orvel.cnf";

// Reads "orvel.cnf" into myset in one read, or fills in the defaults when it can't be opened.
void LoadSettings();
// Records the frame's position in myset.swp and replaces "orvel.cnf" with myset; on failure
// shows the "file error" box owned by hwndOwner and leaves the old file as it was.
void SaveSettings(HWND hwndFrame, HWND hwndOwner);
// The record as it is before loading a file: the defaults.
void SetDefaultSettings(SETTINGS& settings);
