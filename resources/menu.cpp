// Popup menu 9: the bar's context menu.
#include <iterator>

#include "resources/data.h"
#include "resources/ids.h"

namespace {

// Describes the popup's entries from top to bottom; the tilde marks the mnemonic, so C picks Copy,
// not CheckPOP or Close.
constexpr MENUITEMDEF items[] = {
    // style         attribute     id            text
    { MIS_TEXT,      0,            IDM_SETTINGS, "~Settings" },
    { MIS_TEXT,      0,            IDM_CHECKPOP, "CheckPOP" },
    { MIS_TEXT,      0,            IDM_COPY,     "~Copy" },
    { MIS_SEPARATOR, MIA_DISABLED, MID_NONE,     nullptr },
    { MIS_TEXT,      0,            IDM_CLOSE,    "Close" },
};

}

// The count is taken from the array, separator included, so it is 5 here and follows any added
// entry.
constexpr MENUDEF PopupMenu { std::size(items), items };
