// The resource data that the table hands to the platform, and the compile-time checks
// every picture passes.
#pragma once

#include "pm/win.h"

#include <cstddef>
#include <string_view>

extern PICTURE const OrvelIcon;
extern PICTURE const PatternBitmap;
extern PICTURE const NoMailBitmap;
extern PICTURE const NewMailBitmap;
extern MENUDEF const PopupMenu;
extern DLGDEF const NotebookDialog;
extern DLGDEF const AboutPage;
extern DLGDEF const OptionsPage;
extern DLGDEF const DisplayPage;
extern DLGDEF const PopPage;
extern DLGDEF const MailerPage;

namespace resources {

// True when the letters are distinct, one for each palette entry.
template <std::size_t Letters, std::size_t Colours>
constexpr bool palette_fits(char const (&letters)[Letters], ULONG const (&)[Colours])
{
    std::string_view const set(letters, Letters - 1);
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set.find(set[i], i + 1) != std::string_view::npos)
            return false;
    return set.size() == Colours;
}

// True when there are cy rows of exactly cx letters, each one of the palette's.
template <std::size_t Rows>
constexpr bool rows_fit(PCSZ const (&rows)[Rows], USHORT cx, USHORT cy, std::string_view letters)
{
    if (Rows != cy)
        return false;
    for (PCSZ row : rows) {
        std::string_view const text(row);
        if (text.size() != cx || text.find_first_not_of(letters) != std::string_view::npos)
            return false;
    }
    return true;
}

}
