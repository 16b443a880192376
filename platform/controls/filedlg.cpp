// WinFileDlg: the modal file dialog. It shows the current folder, a list of its folders (with
// a trailing '/', and ".." above them) and then its files, a file-name entry, OK and Cancel.
// A double click (or Enter) on a folder enters it and on a file chooses it; Backspace outside
// the entry goes up to the parent folder; a folder's name typed into the entry enters it.
// Not implemented: FDS_SAVEAS_DIALOG, FDS_MULTIPLESEL, FDS_MODELESS, file-name filters and
// types, drives (names are the host's, from "/"), FDS_HELPBUTTON, a message for a typed name
// that is not there (the dialog stays open).
//
// The folder shown first comes from szFullFile: a folder (with or without a trailing '/'), or
// a file whose folder opens with its name in the entry; an empty or relative name starts in
// the home folder. Folders are read through the kernel's listing, so a test's kernel stands in.
#include "controls/common.h"
#include "controls/controls.h"
#include "kernel/dos.h"
#include "pm/pm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

namespace controls {
namespace {

    constexpr char dialog_font[] = "9.WarpSans";
    constexpr ULONG id_folder = FILEDLG_FOLDER;
    constexpr ULONG id_list = FILEDLG_LIST;
    constexpr ULONG id_name = FILEDLG_NAME;
    constexpr char parent_item[] = "..";

    struct Entry {
        std::string name;
        bool folder;
    };

    struct FileDialog {
        FILEDLG* record;
        std::string folder; // absolute, no trailing '/' but for "/"
        std::vector<Entry> entries; // as listed, ".." first where there is a parent
    };

    std::map<HWND, FileDialog>* s_dialogs = new std::map<HWND, FileDialog>;

    // ---- Names ------------------------------------------------------------------------------

    // An absolute name with "." and ".." folded away and no doubled or trailing '/'.
    std::string normalized(std::string const& path)
    {
        std::vector<std::string> parts;
        std::size_t at = 0;
        while (at <= path.size()) {
            std::size_t end = path.find('/', at);
            if (end == std::string::npos)
                end = path.size();
            std::string part = path.substr(at, end - at);
            at = end + 1;
            if (part.empty() || part == ".")
                continue;
            if (part == "..") {
                if (!parts.empty())
                    parts.pop_back();
                continue;
            }
            parts.push_back(part);
        }
        std::string out;
        for (auto const& part : parts)
            out += "/" + part;
        return out.empty() ? "/" : out;
    }

    std::string joined(std::string const& folder, std::string const& name)
    {
        if (!name.empty() && name[0] == '/')
            return normalized(name);
        return normalized(folder + "/" + name);
    }

    std::string home_folder()
    {
        char const* home = std::getenv("HOME");
        return home && home[0] == '/' ? normalized(home) : "/";
    }

    // The folder's entries, folders first, each group in alphabetical order without regard to
    // case; nullopt when it cannot be listed. Hidden entries are left out.
    std::optional<std::vector<Entry>> list_folder(std::string const& folder)
    {
        std::string pattern = "C:" + folder + (folder == "/" ? "*" : "/*");
        alignas(4) char buffer[8192];
        HDIR search = HDIR_CREATE;
        ULONG count = 64;
        APIRET rc = DosFindFirst(pattern.c_str(), &search, FILE_DIRECTORY, buffer, sizeof buffer, &count, FIL_STANDARD);
        if (rc != NO_ERROR && rc != ERROR_NO_MORE_FILES)
            return std::nullopt;
        std::vector<Entry> entries;
        while (rc == NO_ERROR && count > 0) {
            for (char* at = buffer;;) {
                auto* found = reinterpret_cast<FILEFINDBUF3*>(at);
                entries.push_back(
                    { std::string(found->achName, found->cchName), (found->attrFile & FILE_DIRECTORY) != 0 });
                if (!found->oNextEntryOffset)
                    break;
                at += found->oNextEntryOffset;
            }
            count = 64;
            rc = DosFindNext(search, buffer, sizeof buffer, &count);
        }
        if (search != HDIR_CREATE)
            DosFindClose(search);
        std::sort(entries.begin(), entries.end(), [](Entry const& a, Entry const& b) {
            if (a.folder != b.folder)
                return a.folder;
            int order = strcasecmp(a.name.c_str(), b.name.c_str());
            return order != 0 ? order < 0 : a.name < b.name;
        });
        return entries;
    }

    // ---- The dialog -------------------------------------------------------------------------

    std::string item_text(Entry const& entry)
    {
        return entry.folder && entry.name != parent_item ? entry.name + "/" : entry.name;
    }

    // Shows a folder; false (and nothing changes) when it cannot be listed.
    bool enter_folder(HWND dialog, FileDialog& state, std::string const& folder)
    {
        auto entries = list_folder(folder);
        if (!entries)
            return false;
        state.folder = folder;
        state.entries.clear();
        if (folder != "/")
            state.entries.push_back({ parent_item, true });
        state.entries.insert(state.entries.end(), entries->begin(), entries->end());
        HWND list = WinWindowFromID(dialog, id_list);
        WinSendMsg(list, LM_DELETEALL, nullptr, nullptr);
        for (auto const& entry : state.entries)
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)),
                const_cast<char*>(item_text(entry).c_str()));
        WinSetDlgItemText(dialog, id_folder, folder.c_str());
        return true;
    }

    void choose(HWND dialog, FileDialog& state, std::string const& path)
    {
        std::snprintf(state.record->szFullFile, sizeof state.record->szFullFile, "%s", path.c_str());
        state.record->lReturn = DID_OK;
        WinDismissDlg(dialog, DID_OK);
    }

    Entry const* selected_entry(HWND dialog, FileDialog const& state)
    {
        auto index = static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(
            dialog, id_list, LM_QUERYSELECTION, MPFROMSHORT(static_cast<USHORT>(LIT_FIRST)), nullptr)));
        if (index < 0 || static_cast<std::size_t>(index) >= state.entries.size())
            return nullptr;
        return &state.entries[static_cast<std::size_t>(index)];
    }

    // A folder is entered, a file chosen. The entry is a copy: entering a folder lists anew.
    void open_entry(HWND dialog, FileDialog& state, Entry entry)
    {
        std::string path = joined(state.folder, entry.name);
        if (entry.folder) {
            if (enter_folder(dialog, state, path))
                WinSetDlgItemText(dialog, id_name, "");
            return;
        }
        choose(dialog, state, path);
    }

    // OK: the name in the entry, else the selected item. A typed folder is entered; a file that
    // its folder lists is chosen.
    void press_ok(HWND dialog, FileDialog& state)
    {
        char typed[CCHMAXPATH] = {};
        WinQueryDlgItemText(dialog, id_name, sizeof typed, typed);
        if (!typed[0]) {
            if (Entry const* entry = selected_entry(dialog, state))
                open_entry(dialog, state, *entry);
            return;
        }
        std::string path = joined(state.folder, typed);
        if (enter_folder(dialog, state, path)) {
            WinSetDlgItemText(dialog, id_name, "");
            return;
        }
        std::size_t slash = path.rfind('/');
        std::string folder = slash == 0 ? "/" : path.substr(0, slash);
        std::string leaf = path.substr(slash + 1);
        auto entries = list_folder(folder);
        if (!entries)
            return;
        for (auto const& entry : *entries)
            if (!entry.folder && entry.name == leaf)
                return choose(dialog, state, path);
    }

    void go_up(HWND dialog, FileDialog& state)
    {
        if (state.folder != "/")
            enter_folder(dialog, state, joined(state.folder, ".."));
    }

    // A file's name goes to the entry as soon as it is selected.
    void list_notice(HWND dialog, FileDialog& state, USHORT code)
    {
        Entry const* entry = selected_entry(dialog, state);
        if (!entry)
            return;
        if (code == LN_SELECT && !entry->folder)
            WinSetDlgItemText(dialog, id_name, entry->name.c_str());
        else if (code == LN_ENTER)
            open_entry(dialog, state, *entry);
    }

    MRESULT FileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
    {
        auto it = s_dialogs->find(hwnd);
        if (it == s_dialogs->end())
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
        FileDialog& state = it->second;
        switch (msg) {
        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK) {
                press_ok(hwnd, state);
                return nullptr;
            }
            state.record->lReturn = DID_CANCEL;
            WinDismissDlg(hwnd, DID_CANCEL);
            return nullptr;
        case WM_CONTROL:
            if (SHORT1FROMMP(mp1) == id_list)
                list_notice(hwnd, state, SHORT2FROMMP(mp1));
            return nullptr;
        case WM_CHAR:
            if ((SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && SHORT2FROMMP(mp2) == VK_BACKSPACE) {
                if (!(SHORT1FROMMP(mp1) & KC_KEYUP))
                    go_up(hwnd, state);
                return MRFROMLONG(TRUE);
            }
            break;
        }
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }

    // ---- Building it ------------------------------------------------------------------------

    struct Placed {
        PCSZ cls;
        PCSZ text;
        ULONG style;
        RECTL rect;
        ULONG id;
    };

    // The controls from the bottom up, in pixels of the client area, for a font this high.
    std::vector<Placed> items_for(LONG text_cy, LONG label_cx, LONG cx, PCSZ ok_text, SIZEL& client)
    {
        constexpr LONG margin = 10, gap = 8, button_cx = 84, button_cy = 26;
        LONG const entry_cy = text_cy + 8, list_cy = 12 * (text_cy + 2) + 4, line_cy = text_cy + 4;
        LONG y = margin;
        // Each row right to left, since the caller creates them in the reverse order.
        std::vector<Placed> items;
        items.push_back({ WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP,
            { cx - margin - button_cx, y, cx - margin, y + button_cy }, DID_CANCEL });
        items.push_back({ WC_BUTTON, ok_text, BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP,
            { cx - margin - 2 * button_cx - gap, y, cx - margin - button_cx - gap, y + button_cy }, DID_OK });
        y += button_cy + gap + 4;
        items.push_back({ WC_ENTRYFIELD, "", ES_AUTOSCROLL | ES_MARGIN | WS_TABSTOP,
            { margin + label_cx, y, cx - margin, y + entry_cy }, id_name });
        items.push_back({ WC_STATIC, "File ~name:", SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC | WS_GROUP,
            { margin, y, margin + label_cx, y + entry_cy }, 0xFFFF });
        y += entry_cy + gap;
        items.push_back({ WC_LISTBOX, "", WS_TABSTOP | WS_GROUP, { margin, y, cx - margin, y + list_cy }, id_list });
        y += list_cy + gap;
        items.push_back({ WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER,
            { margin + label_cx, y, cx - margin, y + line_cy }, id_folder });
        items.push_back({ WC_STATIC, "Folder:", SS_TEXT | DT_LEFT | DT_VCENTER | WS_GROUP,
            { margin, y, margin + label_cx, y + line_cy }, 0xFFFF });
        client = { cx, y + line_cy + margin };
        return items;
    }

    HWND build(HWND owner, FILEDLG const& record)
    {
        PCSZ title = record.pszTitle && record.pszTitle[0] ? record.pszTitle : "Open";
        FRAMECDATA fcd { sizeof(FRAMECDATA), FCF_TITLEBAR | FCF_SYSMENU | FCF_CLOSEBUTTON | FCF_DLGBORDER, 0, 0 };
        HWND frame = WinCreateWindow(HWND_DESKTOP, WC_FRAME, title, 0, 0, 0, 1, 1, owner, HWND_TOP, 0, &fcd, nullptr);
        if (!frame)
            return NULLHANDLE;
        pm::set_role(frame, display::Role::Dialog);
        pm::make_dialog(frame, FileDlgProc);
        default_font(frame, dialog_font);
        WinCreateFrameControls(frame, &fcd, title);

        HPS hps = WinGetPS(frame);
        LONG text_cy = text_height(hps);
        LONG label_cx = std::max(text_width(hps, "File name:"), text_width(hps, "Folder:")) + 10;
        WinReleasePS(hps);
        SIZEL client {};
        PCSZ ok_text = record.pszOKButton && record.pszOKButton[0] ? record.pszOKButton : "OK";
        auto items = items_for(text_cy, label_cx, 460, ok_text, client);
        SIZEL size = frame_size(frame, client);
        POINTL offset = client_offset(frame, size);
        // Created from the top down, so that the tab order runs list, entry, OK, Cancel.
        std::reverse(items.begin(), items.end());
        for (auto const& item : items) {
            WinCreateWindow(frame, item.cls, item.text, item.style | WS_VISIBLE, offset.x + item.rect.xLeft,
                offset.y + item.rect.yBottom, width(item.rect), height(item.rect), frame, HWND_BOTTOM, item.id, nullptr,
                nullptr);
        }
        WinSendDlgItemMsg(frame, id_name, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1), nullptr);
        LONG x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - size.cx) / 2;
        LONG y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - size.cy) / 2;
        WinSetWindowPos(frame, HWND_TOP, x, y, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
        WinSendMsg(frame, WM_UPDATEFRAME, nullptr, nullptr);
        return frame;
    }

    // The folder to open first and the name to put in the entry, from the record's szFullFile.
    void starting_point(FILEDLG const& record, std::string& folder, std::string& name)
    {
        std::string given(record.szFullFile, strnlen(record.szFullFile, sizeof record.szFullFile));
        if (given.empty() || given[0] != '/') {
            folder = home_folder();
            name = given;
            return;
        }
        std::string path = normalized(given);
        if (given.back() == '/' || list_folder(path)) {
            folder = path;
            return;
        }
        std::size_t slash = path.rfind('/');
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }

}

}

// Runs the dialog modally over its owner; lReturn and, after OK, szFullFile hold the outcome.
// Returns the dialog's handle (no longer a window by then), or NULLHANDLE when it could not run.
HWND WinFileDlg(HWND, HWND hwndOwner, PFILEDLG pfild)
{
    using namespace controls;
    if (!pfild)
        return NULLHANDLE;
    pfild->lReturn = DID_CANCEL;
    HWND frame = build(hwndOwner, *pfild);
    if (!frame)
        return NULLHANDLE;
    FileDialog& state = (*s_dialogs)[frame] = FileDialog { pfild, {}, {} };
    std::string folder, name;
    starting_point(*pfild, folder, name);
    // A folder that cannot be read gives way to its parents, up to "/".
    while (!enter_folder(frame, state, folder) && folder != "/")
        folder = joined(folder, "..");
    WinSetDlgItemText(frame, id_name, name.c_str());
    // The given file stands selected, in view.
    for (std::size_t i = 0; i < state.entries.size(); ++i)
        if (!state.entries[i].folder && state.entries[i].name == name)
            WinSendDlgItemMsg(frame, id_list, LM_SELECTITEM, MPFROMSHORT(static_cast<USHORT>(i)), MPFROMLONG(TRUE));
    ULONG result = WinProcessDlg(frame);
    if (result != DID_OK)
        pfild->lReturn = DID_CANCEL;
    s_dialogs->erase(frame);
    WinDestroyWindow(frame);
    return frame;
}
