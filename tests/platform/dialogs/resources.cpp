// The resources of the dialog tests: templates for the dialog manager's keyboard and the
// gallery that holds every control.
#include "gallery.h"
#include "pm/ctls.h"
#include "pm/win.h"
#include "templates.h"

namespace {

// One entry for each character of the key "by." in the PICTURE below, in the same order: 'b' takes
// the first colour, 'y' the second and '.' the transparent one. Reordering either side alone would
// swap the colours.
ULONG const icon_palette[] = { 0x0000C0, 0xFFFF00, PICTURE_TRANSPARENT };
// One string per pixel row and one character per pixel. There are 32 strings of 32 characters,
// which must agree with the size given in the PICTURE. The dots at the four corners leave those
// pixels transparent, so the icon's outline is not a full square.
PCSZ const icon_rows[] = {
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.",
    "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyybb",
    "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyybb",
    "bbyybbbbbbbbbbbbbbbbbbbbbbbbyybb",
    "bbyybbbbbbbbbbbbbbbbbbbbbbbbyybb",
    "bbyybbyyyyyyyyyyyyyyyyyyyybbyybb",
    "bbyybbyyyyyyyyyyyyyyyyyyyybbyybb",
    "bbyybbyybbbbbbbbbbbbbbbbyybbyybb",
    "bbyybbyybbbbbbbbbbbbbbbbyybbyybb",
    "bbyybbyybbyyyyyyyyyyyybbyybbyybb",
    "bbyybbyybbyyyyyyyyyyyybbyybbyybb",
    "bbyybbyybbyybbbbbbbbyybbyybbyybb",
    "bbyybbyybbyybbbbbbbbyybbyybbyybb",
    "bbyybbyybbyybbyyyybbyybbyybbyybb",
    "bbyybbyybbyybbyyyybbyybbyybbyybb",
    "bbyybbyybbyybbyyyybbyybbyybbyybb",
    "bbyybbyybbyybbyyyybbyybbyybbyybb",
    "bbyybbyybbyybbbbbbbbyybbyybbyybb",
    "bbyybbyybbyybbbbbbbbyybbyybbyybb",
    "bbyybbyybbyyyyyyyyyyyybbyybbyybb",
    "bbyybbyybbyyyyyyyyyyyybbyybbyybb",
    "bbyybbyybbbbbbbbbbbbbbbbyybbyybb",
    "bbyybbyybbbbbbbbbbbbbbbbyybbyybb",
    "bbyybbyyyyyyyyyyyyyyyyyyyybbyybb",
    "bbyybbyyyyyyyyyyyyyyyyyyyybbyybb",
    "bbyybbbbbbbbbbbbbbbbbbbbbbbbyybb",
    "bbyybbbbbbbbbbbbbbbbbbbbbbbbyybb",
    "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyybb",
    "bbyyyyyyyyyyyyyyyyyyyyyyyyyyyybb",
    ".bbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
};
// Width, height, the characters used in the rows, and then the two arrays above. The picture keeps
// pointers to the arrays, so they need static storage. It is resource 1, which the static 263 of
// the fit dialog names by its text "#1".
PICTURE const icon { 32, 32, "by.", icon_palette, icon_rows };

// Style shared by the controls that Tab stops at. Items written with plain WS_VISIBLE are passed
// over: in the keyboard dialog these are the statics 201 and 206 and the radio button 205, which
// the arrows reach from 204 instead. WS_GROUP is left out here because it is chosen per item: it
// opens a group that runs up to the next item carrying it.
constexpr ULONG tab = WS_VISIBLE | WS_TABSTOP;
// Frame flags of the keyboard dialog. FCF_CLOSEBUTTON supplies the button that the keyboard test
// clicks through FID_MINMAX, and FCF_SCREENALIGN places the dialog against the screen. The modal
// templates spell out their own flags because that last one is what tells them apart.
constexpr ULONG dialog_frame = FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON | FCF_SCREENALIGN;

// clang-format off
// The keyboard dialog: a static, buttons, a radio group, a typing control and a holder
// into which the test loads two page dialogs (one shown, one hidden).
// class          id   text        style                                          x    y   cx  cy  font          frame flags
DLGITEMDEF const keys_items[] = {
    { WC_FRAME,     200, "Keys",     WS_VISIBLE | FS_DLGBORDER,                     10,  10, 240, 150, "9.WarpSans", dialog_frame },
    { WC_STATIC,    201, "~Name:",   WS_VISIBLE | WS_GROUP | SS_TEXT,                5, 120,  40,   8 },
    { WC_BUTTON,    202, "~Apply",   tab | WS_GROUP | BS_PUSHBUTTON,                50, 118,  40,  12 },
    { WC_BUTTON,    203, "~Check",   tab | WS_GROUP | BS_AUTOCHECKBOX,               5, 104,  60,  10 },
    { WC_BUTTON,    204, "~KB",      tab | WS_GROUP | BS_AUTORADIOBUTTON,            5,  92,  40,  10 },
    { WC_BUTTON,    205, "~MB",      WS_VISIBLE | BS_AUTORADIOBUTTON,               50,  92,  40,  10 },
    { WC_STATIC,    206, "Other",    WS_VISIBLE | WS_GROUP | SS_TEXT,                5,  80,  40,   8 },
    { TypingClass,  207, "",         tab,                                            50,  80,  60,   8 },
    { WC_BUTTON,    208, "OK",       tab | BS_PUSHBUTTON | BS_DEFAULT,             150, 118,  40,  12 },
    { HolderClass,  209, "",         tab,                                             5,   5, 200,  70 },
};
// clang-format on
DLGDEF const keys_dialog { sizeof keys_items / sizeof keys_items[0], keys_items };

// clang-format off
DLGITEMDEF const page_items[] = {
    { WC_FRAME,     210, "Page",     0x00000008,                                     0,   0, 180,  60, "9.WarpSans" },
    { WC_BUTTON,    211, "~Page",    tab | BS_CHECKBOX,                              5,  40,  60,  10 },
    { WC_BUTTON,    212, "~Find...", tab | BS_PUSHBUTTON,                           80,  40,  50,  12 },
};
// clang-format on
DLGDEF const page_dialog { sizeof page_items / sizeof page_items[0], page_items };

// clang-format off
DLGITEMDEF const hidden_page_items[] = {
    { WC_FRAME,     220, "Hidden",   0x00000008,                                     0,   0, 180,  60, "9.WarpSans" },
    { WC_BUTTON,    221, "~Hidden",  tab | BS_CHECKBOX,                              5,  40,  60,  10 },
};
// clang-format on
DLGDEF const hidden_page_dialog { sizeof hidden_page_items / sizeof hidden_page_items[0], hidden_page_items };

// clang-format off
// A modal dialog with one push button, placed relative to its owner or to the screen.
DLGITEMDEF const modal_items[] = {
    { WC_FRAME,     230, "Modal",    FS_DLGBORDER,                                  20,  10, 100,  50, "9.WarpSans", FCF_TITLEBAR },
    { WC_BUTTON,    231, "~Go",      tab | BS_PUSHBUTTON,                           10,  10,  40,  12 },
};
// clang-format on
DLGDEF const modal_dialog { sizeof modal_items / sizeof modal_items[0], modal_items };
// Twin of modal_items with the same position, 20 and 10, and the same size, but with
// FCF_SCREENALIGN. The placement test subtracts the positions of the two dialogs and expects just
// the owner's origin, so a change to x or y here has to be made in modal_items too. The first item
// is the frame, and the button after it is placed relative to that frame.
DLGITEMDEF const screen_items[] = {
    { WC_FRAME, 240, "Screen", FS_DLGBORDER, 20, 10, 100, 50, "9.WarpSans", FCF_TITLEBAR | FCF_SCREENALIGN },
    { WC_BUTTON, 241, "~Go", tab | BS_PUSHBUTTON, 10, 10, 40, 12 },
};
// The count is taken from the array and includes the frame, so it is 2 here. A control added to
// the items is picked up without another edit.
DLGDEF const screen_dialog { sizeof screen_items / sizeof screen_items[0], screen_items };

// clang-format off
// Controls that the dialog font makes too narrow, or that overlap: the dialog fits them.
// class          id   text                            style                                   x    y   cx  cy  font
DLGITEMDEF const fit_items[] = {
    { WC_FRAME,     250, "Fit",                          FS_DLGBORDER,                           10,  10, 200, 120, "9.WarpSans" },
    { WC_BUTTON,    251, "Auto position at screen edges", tab | BS_AUTOCHECKBOX,                 5, 100,  60,  10 },
    { WC_BUTTON,    252, "Stopped by the button",        tab | BS_AUTOCHECKBOX,                  5,  88,  40,  10 },
    { WC_BUTTON,    253, "Go",                           tab | BS_PUSHBUTTON,                   60,  88,  30,  10 },
    { WC_BUTTON,    254, "Runs past the edge",           tab | BS_AUTORADIOBUTTON,             150,  88,  45,  10 },
    { WC_STATIC,    255, "Refresh time in seconds",      WS_VISIBLE | SS_TEXT,                   5,  62, 100,   8 },
    { WC_ENTRYFIELD, 256, "",                            tab,                                    5,  52, 100,  12 },
    { WC_STATIC,    257, "Lines",                        WS_VISIBLE | SS_GROUPBOX,             100,   5,  95,  45 },
    { WC_STATIC,    258, "Username",                     WS_VISIBLE | SS_TEXT,                 105,  25,  25,   8 },
    { WC_ENTRYFIELD, 259, "",                            tab | ES_MARGIN,                      120,  25,  60,   7 },
    { WC_STATIC,    260, "Port",                         WS_VISIBLE | SS_TEXT,                 105,  10,  25,   8 },
    { WC_ENTRYFIELD, 261, "",                            tab | ES_MARGIN,                      120,  10,  30,   7 },
    { WC_STATIC,    262, "Over the icon",                WS_VISIBLE | SS_TEXT | DT_CENTER,       0,  32,  90,   8 },
    { WC_STATIC,    263, "#1",                           WS_VISIBLE | SS_ICON,                   5,   5,  40,  40 },
    { WC_STATIC,    264, "Hi",                           WS_VISIBLE | SS_TEXT,                   5,  76,  60,   8 },
    { WC_ENTRYFIELD, 265, "",                            tab,                                   35,  75,  40,   8 },
    { WC_BUTTON,    266, "~Find...",                     tab | BS_PUSHBUTTON | BS_AUTOSIZE,    110,  70,   0,   0 },
};
// clang-format on
DLGDEF const fit_dialog { sizeof fit_items / sizeof fit_items[0], fit_items };

// Maps a resource type and id to its data. The ids are the numbers that the tests pass to
// WinLoadDlg and WinDlgBox, and for the dialogs defined here the frame item repeats the same
// number, which is how shown_dialog in the modal tests finds a running dialog by its window id.
// The entries point to objects of different types, a PICTURE and several DLGDEFs, so the type tag
// must match the object beside it. Only the address of gallery_dialog is taken, so the order in
// which the source files are initialised does not matter.
RESOURCE const resources[] = {
    { RT_POINTER, 1, &icon },
    { RT_DIALOG, 200, &keys_dialog },
    { RT_DIALOG, 210, &page_dialog },
    { RT_DIALOG, 220, &hidden_page_dialog },
    { RT_DIALOG, 230, &modal_dialog },
    { RT_DIALOG, 240, &screen_dialog },
    { RT_DIALOG, 250, &fit_dialog },
    { RT_DIALOG, IDD_GALLERY, &gallery_dialog },
};

}

// Stands outside the unnamed namespace, unlike the tables it refers to, so that it can have
// external linkage; a const object gets that only when an extern declaration precedes it. It holds
// a count and a pointer, not a copy, and the data behind it has static storage, so it stays valid
// for the whole run.
RESOURCETABLE const ResourceTable { sizeof resources / sizeof resources[0], resources };
