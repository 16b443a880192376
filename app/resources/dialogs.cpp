// The dialog templates of the settings notebook and its five pages. Dialog units, origin at
// the lower left of the parent; the first item is the dialog window itself.
#include "pm/ctls.h"
#include "resources/data.h"
#include "resources/ids.h"

namespace {

constexpr PCSZ dialog_font = "9.WarpSans";

// Styles the pages share.
constexpr ULONG page_style = 0x00000008; // hidden until the notebook turns to it
constexpr ULONG check_box = WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX;
constexpr ULONG radio_button = WS_VISIBLE | BS_RADIOBUTTON;
constexpr ULONG label = WS_VISIBLE | WS_GROUP | SS_TEXT;
constexpr ULONG centred_label = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER;
constexpr ULONG group_box = WS_VISIBLE | WS_GROUP | SS_GROUPBOX;
constexpr ULONG entry = WS_VISIBLE | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN;
constexpr ULONG password_entry = entry | ES_UNREADABLE;
constexpr ULONG spin_button = WS_VISIBLE | WS_TABSTOP | SPBS_MASTER | SPBS_JUSTRIGHT | SPBS_NUMERICONLY | SPBS_FASTSPIN;
constexpr ULONG push_button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_AUTOSIZE;

static_assert(check_box == 0x80020001 && radio_button == 0x80000003 && label == 0x80010001);
static_assert(centred_label == 0x80010101 && group_box == 0x80010002);
static_assert(entry == 0x8002000C && password_entry == 0x8002008C);
static_assert(spin_button == 0x80020115 && push_button == 0x80024000);

// The notebook dialog: the notebook above, Apply below it.
constexpr ULONG notebook_frame_style = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
constexpr ULONG notebook_frame_flags
    = FCF_TITLEBAR | FCF_SYSMENU | FCF_NOMOVEWITHOWNER | FCF_SCREENALIGN | FCF_CLOSEBUTTON;
static_assert(notebook_frame_style == 0x94000080 && notebook_frame_flags == 0x04022003);
static_assert((WS_VISIBLE | WS_TABSTOP | BKS_TABBEDDIALOG) == 0x80020800);

// clang-format off
// class          id   text                style                                  x    y    cx   cy   font          FCF
constexpr DLGITEMDEF notebook_items[] = {
    { WC_FRAME,    300, "Orvel - Settings", notebook_frame_style,                  20,  20, 250, 180, dialog_font, notebook_frame_flags },
    { WC_NOTEBOOK, 100, "",                 WS_VISIBLE | WS_TABSTOP | BKS_TABBEDDIALOG, 0, 15, 250, 165 },
    { WC_BUTTON,   111, "Apply",            push_button,                          105,   2,   0,   0 },
};
// clang-format on

// clang-format off
// Page 1: the bar's look and behaviour. The refresh-time slider is made at run time.
// class        id   text                             style          x    y    cx   cy
constexpr DLGITEMDEF options_items[] = {
    { WC_FRAME,  302, "Timer",                         page_style,    0,   0, 220, 140, dialog_font },
    { WC_BUTTON, 119, "Show Background",               check_box,     5, 102, 100,  12 },
    { WC_BUTTON, 112, "Auto position at screen edges", check_box,     5,  93, 100,  12 },
    { WC_BUTTON, 105, "Hide frame controls",           check_box,     5,  84,  70,  12 },
    { WC_BUTTON, 104, "Float on top",                  check_box,     5,  75,  70,  12 },
    { WC_STATIC,   6, "Display values in",             label,         5,  60,  50,  12 },
    { WC_BUTTON, 101, "KB=1024B",                      radio_button,  5,  52,  50,  12 },
    { WC_BUTTON, 102, "MB=1024KB",                     radio_button, 65,  52,  50,  12 },
    { WC_STATIC,   1, "Refresh time in seconds",       label,         5,  38, 105,  12 },
};
// clang-format on

// clang-format off
// Page 2: which items the bar shows.
// class        id   text                    style       x    y    cx   cy
constexpr DLGITEMDEF display_items[] = {
    { WC_FRAME,  303, "Page2",                page_style,  0,   0, 220, 140, dialog_font },
    { WC_STATIC, 212, "Display:",             label,       5,  85,  50,  10 },
    { WC_BUTTON, 106, "Date",                 check_box,   5,  72,  50,  10 },
    { WC_BUTTON, 107, "Time",                 check_box,   5,  63,  50,  10 },
    { WC_BUTTON, 118, "Seconds",              check_box,  55,  63,  50,  10 },
    { WC_BUTTON, 108, "Free virtual memory",  check_box,   5,  54, 100,  10 },
    { WC_BUTTON, 114, "Free physical memory", check_box,   5,  45, 100,  10 },
    { WC_BUTTON, 109, "Swap size",            check_box,   5,  36, 100,  10 },
    { WC_BUTTON, 116, "Up time",              check_box,   5,  27, 100,  10 },
    { WC_BUTTON, 110, "Free disk space",      check_box,   5,  18, 100,  10 },
};
// clang-format on

// clang-format off
// Page 3: the POP3 mailbox.
// class            id   text                    style           x    y    cx   cy
constexpr DLGITEMDEF pop_items[] = {
    { WC_FRAME,      304, "Page3",                page_style,     0,   0, 220, 140, dialog_font },
    { WC_BUTTON,     113, "Enable mail checking", check_box,      5, 113, 150,  10 },
    { WC_STATIC,     200, "Polling",              group_box,      5,  80, 120,  30 },
    { WC_STATIC,     202, "minutes",              label,         80,  90,  40,   8 },
    { WC_SPINBUTTON, 201, "",                     spin_button,   30,  90,  30,   8 },
    { WC_STATIC,     203, "POP3 Settings",        group_box,      5,   5, 120,  70 },
    { WC_STATIC,     204, "Server",               label,         10,  55,  50,   8 },
    { WC_ENTRYFIELD, 205, "",                     entry,         45,  56,  70,   7 },
    { WC_STATIC,     206, "Port",                 label,         10,  40,  50,   8 },
    { WC_ENTRYFIELD, 207, "",                     entry,         45,  41,  30,   7 },
    { WC_STATIC,     208, "Username",             label,         10,  25,  50,   8 },
    { WC_ENTRYFIELD, 209, "",                     entry,         45,  26,  70,   7 },
    { WC_STATIC,     210, "Password",             label,         10,  10,  50,   8 },
    { WC_ENTRYFIELD, 211, "",                     password_entry, 45, 11,  70,   7 },
};
// clang-format on

// clang-format off
// Page 4: the mail reader.
// class            id   text                  style         x    y    cx   cy
constexpr DLGITEMDEF mailer_items[] = {
    { WC_FRAME,      305, "Mailer",             page_style,   0,   0, 220, 140, dialog_font },
    { WC_STATIC,     213, "Mailer",             label,        5,  90,  50,   8 },
    { WC_STATIC,     216, "Path and file name", label,       13,  78, 100,   8 },
    { WC_ENTRYFIELD, 220, "",                   entry,       15,  70, 110,   7 },
    { WC_STATIC,     214, "Optional",           label,        5,  55,  50,   8 },
    { WC_STATIC,     222, "Parameters",         label,       13,  43,  50,   8 },
    { WC_ENTRYFIELD, 221, "",                   entry,       15,  35, 110,   7 },
    { WC_STATIC,     215, "Working directory",  label,       13,  18, 100,   8 },
    { WC_ENTRYFIELD, 219, "",                   entry,       15,  10, 110,   7 },
    { WC_BUTTON,     223, "~Find...",           push_button, 95,  80,   0,   0 },
};
// clang-format on

// clang-format off
// Page 5: about the program. The version line is made at run time from the font's size.
// class        id   text                                                  style                 x   y   cx   cy
constexpr DLGITEMDEF about_items[] = {
    { WC_FRAME,  301, "About",                                              page_style,           0,  0, 220, 140, dialog_font },
    { WC_STATIC,  10, "A small status bar for the X11 desktop",            centred_label,        0, 84, 220,  12 },
    { WC_STATIC,  11, "Free software; use, change and share it freely",   centred_label,        0, 72, 220,  12 },
    { WC_STATIC,  12, "Settings live in orvel.cnf where the bar starts",  centred_label,        0, 60, 220,  12 },
    { WC_STATIC,  13, "#1",                                                 WS_VISIBLE | SS_ICON, 100, 40, 50,  50 },
};
// clang-format on

template <std::size_t N> constexpr DLGDEF dialog(DLGITEMDEF const (&items)[N]) { return DLGDEF { N, items }; }

}

DLGDEF const NotebookDialog = dialog(notebook_items);
DLGDEF const OptionsPage = dialog(options_items);
DLGDEF const DisplayPage = dialog(display_items);
DLGDEF const PopPage = dialog(pop_items);
DLGDEF const MailerPage = dialog(mailer_items);
DLGDEF const AboutPage = dialog(about_items);
