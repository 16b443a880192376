// The gallery dialog's template and procedure.
#include "gallery.h"

#include "pm/ctls.h"

#include <cstdio>
#include <iterator>

namespace {

// Style for controls that the Tab key stops at.
constexpr ULONG tab = WS_VISIBLE | WS_TABSTOP;
// Style for what Tab passes over: the statics, and GID_TWO, whose group is entered at GID_ONE and
// then moved through with the arrow keys.
constexpr ULONG shown = WS_VISIBLE;
// Ten increments on the first scale, which must agree with the ten labels set in fill_slider. The
// zero spacing leaves the distance between them to the slider. The item table holds a pointer to
// this structure, so it has to exist for as long as the table is used.
SLDCDATA const slider_data { sizeof(SLDCDATA), 10, 0, 0, 0 };

// The group boxes come first, so they stand above the controls inside them.
// class          id              text               style                                               x    y   cx cy
DLGITEMDEF const items[] = {
    { WC_FRAME, IDD_GALLERY, "Gallery", FS_DLGBORDER, 30, 30, 300, 264, "9.WarpSans",
        FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON | FCF_SCREENALIGN },
    // clang-format off
    { WC_STATIC,     GID_BUTTONS,   "Buttons",         shown | SS_GROUPBOX,                                 5, 180, 140,  80 },
    { WC_BUTTON,     GID_AUTOCHECK, "~Auto check box", tab | WS_GROUP | BS_AUTOCHECKBOX,                   12, 238, 120,  10 },
    { WC_BUTTON,     GID_CHECK,     "~Plain check box", tab | BS_CHECKBOX,                                 12, 226, 120,  10 },
    { WC_BUTTON,     GID_ONE,       "~One",            tab | WS_GROUP | BS_AUTORADIOBUTTON,                12, 213,  50,  10 },
    { WC_BUTTON,     GID_TWO,       "T~wo",            shown | BS_AUTORADIOBUTTON,                         65, 213,  50,  10 },
    { WC_BUTTON,     GID_RADIO,     "Plain ~radio",    tab | WS_GROUP | BS_RADIOBUTTON,                    12, 200, 100,  10 },
    { WC_BUTTON,     GID_PUSH,      "~Push",           tab | WS_GROUP | BS_PUSHBUTTON,                     12, 184,  50,  13 },
    { WC_BUTTON,     GID_SIZED,     "~Sized to text",  tab | BS_PUSHBUTTON | BS_AUTOSIZE,                  68, 184,   0,   0 },
    { WC_STATIC,     GID_STATICS,   "Statics and entries", shown | SS_GROUPBOX,                           150, 180, 145,  80 },
    { WC_STATIC,     GID_CENTRED,   "Centred text",    shown | WS_GROUP | SS_TEXT | DT_CENTER | DT_VCENTER, 155, 240, 135,  10 },
    { WC_STATIC,     GID_ICON,      "#1",              shown | SS_ICON,                                   155, 186,  40,  45 },
    { WC_STATIC,     GID_LABEL,     "~Label:",         shown | WS_GROUP | SS_TEXT | DT_VCENTER | DT_MNEMONIC,           200, 224,  40,  10 },
    { WC_ENTRYFIELD, GID_ENTRY,     "Entry text",      tab | ES_MARGIN | ES_AUTOSCROLL,                   200, 211,  88,   9 },
    { WC_ENTRYFIELD, GID_PASSWORD,  "secret",          tab | ES_MARGIN | ES_UNREADABLE,                   200, 196,  88,   9 },
    // clang-format on
    { WC_SLIDER, GID_SLIDER, "", tab | WS_GROUP | SLS_HORIZONTAL | SLS_SNAPTOINCREMENT | SLS_BUTTONSLEFT, 5, 140, 140,
        36, nullptr, 0, &slider_data },
    { WC_STATIC, GID_SPIN_LABEL, "Sp~in:", shown | WS_GROUP | SS_TEXT | DT_VCENTER | DT_MNEMONIC, 155, 160, 28, 12 },
    { WC_SPINBUTTON, GID_SPIN, "", tab | SPBS_MASTER | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | SPBS_FASTSPIN, 185, 160, 50,
        12 },
    // clang-format off
    { WC_NOTEBOOK,   GID_NOTEBOOK,  "",                tab | WS_GROUP | BKS_TABBEDDIALOG,                   5,  22, 290, 114 },
    { WC_BUTTON,     DID_OK,        "OK",              tab | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT,        95,   3,  50,  14 },
    { WC_BUTTON,     DID_CANCEL,    "Cancel",          tab | BS_PUSHBUTTON,                               155,   3,  50,  14 },
};
// clang-format on

void fill_slider(HWND slider)
{
    // Positions count from 0 and labels from 1, so position 0 reads "1" and position 9 reads "10",
    // which fits the four bytes with its terminator.
    for (USHORT n = 0; n < 10; ++n) {
        char text[4];
        std::snprintf(text, sizeof text, "%u", n + 1u);
        WinSendMsg(slider, SLM_SETSCALETEXT, MPFROMSHORT(n), MPFROMP(text));
    }
    WinSendMsg(slider, SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 10), nullptr);
    // Position 2 is the third increment, labelled "3".
    WinSendMsg(slider, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), MPFROMSHORT(2));
}

// Two pages in the first section and one in the second.
void fill_notebook(HWND notebook)
{
    // A null tab means that the page gets no tab text, and a dialog of 0 means that it gets no
    // page window.
    struct Page {
        USHORT style;
        PCSZ tab;
        PCSZ status;
        ULONG dialog;
    };
    // Both kinds carry the status text flag because a status line is set for every page below.
    constexpr USHORT major = BKA_MAJOR | BKA_STATUSTEXTON, minor = BKA_MINOR | BKA_STATUSTEXTON;
    constexpr Page pages[] = {
        { major, "Options", "Page 1 of 2", 210 },
        { minor, nullptr, "Page 2 of 2", 220 },
        { major, "About", "About this gallery", 0 },
    };
    for (std::size_t i = 0; i < std::size(pages); ++i) {
        auto const& p = pages[i];
        // The later messages name the page by the id returned here, so the insertion has to come
        // first. Pages after the first go in at the end, which keeps the notebook in the order of
        // the array.
        ULONG id
            = LONGFROMMR(WinSendMsg(notebook, BKM_INSERTPAGE, nullptr, MPFROM2SHORT(p.style, i ? BKA_LAST : BKA_NEXT)));
        if (p.tab)
            WinSendMsg(notebook, BKM_SETTABTEXT, MPFROMLONG(id), MPFROMP(const_cast<char*>(p.tab)));
        WinSendMsg(notebook, BKM_SETSTATUSLINETEXT, MPFROMLONG(id), MPFROMP(const_cast<char*>(p.status)));
        if (p.dialog) {
            // The notebook is both parent and owner of the page's dialog. Loading it does not tie
            // it to a page; the message that follows does that, by page id and window handle.
            HWND page = WinLoadDlg(notebook, notebook, WinDefDlgProc, NULLHANDLE, p.dialog, nullptr);
            WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, MPFROMLONG(id), MPFROMHWND(page));
        }
    }
    WinSendMsg(
        notebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(SYSCLR_DIALOGBACKGROUND), MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
}

// Sets the state that the gallery opens with, once its controls exist. Tests build on it: the
// first click on the auto check box is expected to clear the mark set here, and the radio button
// tests start with GID_ONE marked.
void initialize(HWND hwnd)
{
    WinSendDlgItemMsg(hwnd, GID_AUTOCHECK, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    WinSendDlgItemMsg(hwnd, GID_ONE, BM_SETCHECK, MPFROMSHORT(1), nullptr);
    fill_slider(WinWindowFromID(hwnd, GID_SLIDER));
    HWND spin = WinWindowFromID(hwnd, GID_SPIN);
    // The upper limit is passed first. Limits go before the value, so that 3 is judged against 1
    // to 120 and not against whatever range the control starts with.
    WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(120), MPFROMLONG(1));
    WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(3), nullptr);
    fill_notebook(WinWindowFromID(hwnd, GID_NOTEBOOK));
}

}

// The count is taken from the table, so an added control needs no change here. The first entry is
// the dialog's own frame and the rest are its controls.
DLGDEF const gallery_dialog { std::size(items), items };

// Fills the controls when the dialog is created and leaves the rest to the default procedure,
// apart from commands while g_gallery_keeps_open is set.
MRESULT GalleryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_INITDLG:
        initialize(hwnd);
        // FALSE says that the focus was not set here, so the system gives it to a control itself.
        return MRFROMLONG(FALSE);
    case WM_COMMAND:
        // Returning here keeps OK, Cancel and the push buttons from closing the gallery. With the
        // flag clear, the command goes on to WinDefDlgProc, which dismisses the dialog.
        if (g_gallery_keeps_open)
            return nullptr;
        break;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
