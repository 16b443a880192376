// The executable's resource table: what the platform finds by (type, id).
#include "resources/data.h"
#include "resources/ids.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr RESOURCE table[] = {
    // clang-format off
    // type       id           data
    { RT_POINTER, IDI_ORVEL,   &OrvelIcon },
    { RT_BITMAP,  IDB_PATTERN, &PatternBitmap },
    { RT_BITMAP,  IDB_NOMAIL,  &NoMailBitmap },
    { RT_BITMAP,  IDB_NEWMAIL, &NewMailBitmap },
    { RT_MENU,    IDM_POPUP,   &PopupMenu },
    { RT_DIALOG,  IDD_NOTEBOOK, &NotebookDialog },
    { RT_DIALOG,  IDD_ABOUT,   &AboutPage },
    { RT_DIALOG,  IDD_OPTIONS, &OptionsPage },
    { RT_DIALOG,  IDD_DISPLAY, &DisplayPage },
    { RT_DIALOG,  IDD_POP,     &PopPage },
    { RT_DIALOG,  IDD_MAILER,  &MailerPage },
};
// clang-format on

constexpr bool precedes(RESOURCE const& a, RESOURCE const& b)
{
    return a.type < b.type || (a.type == b.type && a.id < b.id);
}

// Strictly ascending, so the order holds and no (type, id) appears twice.
static_assert(std::adjacent_find(std::begin(table), std::end(table), [](RESOURCE const& a, RESOURCE const& b) {
    return !precedes(a, b);
}) == std::end(table));

}

RESOURCETABLE const ResourceTable { std::size(table), table };
