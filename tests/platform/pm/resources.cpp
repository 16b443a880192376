// The resources test_pm loads: icon 1 and two dialog templates.
#include "pm/ctls.h"
#include "pm/win.h"

namespace {

ULONG const icon_palette[] = { 0xFF0000, PICTURE_TRANSPARENT };
PCSZ const icon_rows[] = {
    "r.",
    ".r",
};
PICTURE const icon { 2, 2, "r.", icon_palette, icon_rows };

// clang-format off
// class       id   text      style                                         x   y   cx  cy  font  frame flags
DLGITEMDEF const dialog_items[] = {
    { WC_FRAME, 100, "Dialog", FS_DLGBORDER,                               20, 10, 160, 80, "10.DejaVu Sans", FCF_TITLEBAR },
    { "test.plain", 101, "one", WS_VISIBLE | WS_TABSTOP,                    8,  8,  40, 16, nullptr },
    { "test.plain", 102, "two", WS_VISIBLE | WS_TABSTOP,                   56,  8,  40, 16, nullptr },
};
// clang-format on
DLGDEF const dialog { 3, dialog_items };

RESOURCE const resources[] = {
    { RT_POINTER, 1, &icon },
    { RT_DIALOG, 100, &dialog },
};

}

RESOURCETABLE const ResourceTable { 2, resources };
