// Popup menu 9: the bar's context menu.
#include "resources/data.h"
#include "resources/ids.h"

#include <iterator>

namespace {

constexpr MENUITEMDEF items[] = {
    // clang-format off
    // style         attribute     id            text
    { MIS_TEXT,      0,            IDM_SETTINGS, "~Settings" },
    { MIS_TEXT,      0,            IDM_CHECKPOP, "CheckPOP" },
    { MIS_TEXT,      0,            IDM_COPY,     "~Copy" },
    { MIS_SEPARATOR, MIA_DISABLED, MID_NONE,     nullptr },
    { MIS_TEXT,      0,            IDM_CLOSE,    "Close" },
};
// clang-format on

}

constexpr MENUDEF PopupMenu { std::size(items), items };
