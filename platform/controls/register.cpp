// Registers the built-in window classes.
#include "controls/register.h"

#include "controls/common.h"
#include "controls/controls.h"

namespace controls {

// Binds each built-in class name to its window procedure, with the same style and number of extra
// window bytes for all. Those bytes hold per-window data: the notebook and slider procedures store
// their state pointer there on WM_CREATE.
void register_builtin_classes()
{
    struct Class {
        PCSZ name;
        PFNWP procedure;
        ULONG style;
    };
    // CS_SIZEREDRAW has a resized window repainted whole; the slider relies on it, as its WM_SIZE
    // code invalidates only when the arm moves.
    constexpr Class classes[] = {
        /* name          procedure        class style */
        // clang-format off
        { WC_BUTTON,   ButtonWndProc,   CS_SIZEREDRAW },
        { WC_STATIC,   StaticWndProc,   CS_SIZEREDRAW },
        { WC_TITLEBAR, TitleBarWndProc, CS_SIZEREDRAW },
        { WC_SYSMENU,  SysMenuWndProc,  CS_SIZEREDRAW },
        { WC_MINMAX,   MinMaxWndProc,   CS_SIZEREDRAW },
        { WC_MENU,     MenuWndProc,     CS_SIZEREDRAW },
        { WC_SLIDER,   SliderWndProc,   CS_SIZEREDRAW },
        { WC_NOTEBOOK, NotebookWndProc, CS_SIZEREDRAW },
        { WC_LISTBOX,  ListBoxWndProc,  CS_SIZEREDRAW },
        { WC_ENTRYFIELD, EntryFieldWndProc, CS_SIZEREDRAW },
        { WC_SPINBUTTON, SpinButtonWndProc, CS_SIZEREDRAW },
    };
    // clang-format on
    for (auto const& c : classes)
        WinRegisterClass(NULLHANDLE, c.name, c.procedure, c.style, window_words);
    reset_menus();
}

}
