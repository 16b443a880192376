// The tabbed notebook: its geometry as numbers, the page order that insertion gives, tab and
// status texts, and turning pages with the keys, the page arrows and the tabs, with which
// page window shows and where the focus goes.
#include "controls/notebook_metrics.h"
#include "fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the notebook's layout functions against fixed pixel numbers, then drives a real notebook
// window of the same size. The fixture makes an owner that records page turns and an empty
// notebook; build_settings_book() adds five pages for the tests that need them. Turns come from
// keys, mouse clicks or messages, and are judged by which page windows are visible, where the
// focus is and, for the Ctrl+Page keys, what the owner was told. The geometry functions also
// supply the points that the mouse test clicks.
TEST(NotebookGeometry, TabsPageAreaAndStatusLine)
{
    // The settings dialog's notebook: 250 x 165 dialog units of a 6 x 15 font are 375 x 309
    // pixels; its pages, 220 x 140, are 330 x 262 and must fit whole.
    auto layout = controls::notebook_layout(375, 309, 15);
    // The rectangles fit into one another: the status line ends at 22 and the page area starts 2
    // pixels above it. The two 16 x 16 arrows meet at x = 355 and lie inside the status line.
    struct Row {
        char const* name;
        RECTL got, want;
    } const rects[] = {
        { "frame below the tabs", layout.frame, { 0, 0, 375, 288 } },
        { "page area", layout.page, { 2, 24, 373, 286 } },
        { "status line", layout.status, { 2, 2, 373, 22 } },
        { "previous page arrow", layout.previous, { 339, 4, 355, 20 } },
        { "next page arrow", layout.next, { 355, 4, 371, 20 } },
    };
    for (auto const& r : rects) {
        EXPECT_EQ(r.got.xLeft, r.want.xLeft) << r.name;
        EXPECT_EQ(r.got.yBottom, r.want.yBottom) << r.name;
        EXPECT_EQ(r.got.xRight, r.want.xRight) << r.name;
        EXPECT_EQ(r.got.yTop, r.want.yTop) << r.name;
    }
    EXPECT_EQ(layout.page.yTop - layout.page.yBottom, 262) << "a 140-unit page fits exactly";
    // The page area is 373 - 2 = 371 wide, which leaves 41 pixels beside a 330-pixel page. Half of
    // that, rounded down, is 20, and 2 + 20 = 22.
    POINTL origin = controls::notebook_page_origin(layout, 330, 262);
    EXPECT_EQ(origin.x, 22) << "centred across";
    EXPECT_EQ(origin.y, 24) << "at the top of the page area";

    // Each tab is its text width plus 16, laid end to end from x = 2: 2 to 58, 58 to 124, then on
    // from 124. The current one, index 1, grows by 2 on both sides to 56 to 126 and so overlaps
    // its neighbours without moving them.
    auto tabs = controls::notebook_tab_rects(layout, { 40, 50, 30 }, 1);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].xLeft, 2);
    EXPECT_EQ(tabs[0].xRight, 58);
    EXPECT_EQ(tabs[0].yBottom, 288);
    EXPECT_EQ(tabs[0].yTop, 307) << "a tab behind stands lower";
    EXPECT_EQ(tabs[1].xLeft, 56) << "the current tab is wider";
    EXPECT_EQ(tabs[1].xRight, 126);
    EXPECT_EQ(tabs[1].yBottom, 286) << "and reaches over the edge";
    EXPECT_EQ(tabs[1].yTop, 309);
    EXPECT_EQ(tabs[2].xLeft, 124);
}

constexpr PCSZ page_class = "test.page";

// A page as the dialog manager makes it pass on keys: what it does not use goes to its owner.
MRESULT PageWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The page's owner is the notebook, so a key that a button passes up to the page travels on to
    // the notebook. Without this step Ctrl+PgDn pressed in a button would end at the page and turn
    // nothing.
    if (msg == WM_CHAR)
        return WinSendMsg(WinQueryWindow(hwnd, QW_OWNER), WM_CHAR, mp1, mp2);
    return PlainWndProc(hwnd, msg, mp1, mp2);
}

constexpr PCSZ owner_class = "test.bookowner";
// The turns the owner was told of, as (from, to): the record lives only during the message.
std::vector<std::pair<ULONG, ULONG>> s_turns;

MRESULT OwnerWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    // The high half of mp1 holds the notification code. Only the page turn is recorded; other
    // messages get the plain handling.
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BKN_PAGESELECTED) {
        auto const* notice = static_cast<PAGESELECTNOTIFY const*>(PVOIDFROMMP(mp2));
        s_turns.emplace_back(notice->ulPageIdCur, notice->ulPageIdNew);
        return nullptr;
    }
    return PlainWndProc(hwnd, msg, mp1, mp2);
}

// Holds an owner and an empty notebook for each test. Tests that need pages call
// build_settings_book() themselves, so the insertion test can start from nothing.
class NotebookTest : public ControlsTest {
protected:
    void SetUp() override
    {
        WinRegisterClass(hab, page_class, PageWndProc, 0, 0);
        WinRegisterClass(hab, owner_class, OwnerWndProc, 0, 0);
        owner = WinCreateWindow(
            HWND_DESKTOP, owner_class, "", WS_VISIBLE, 50, 50, 420, 360, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        // The record is a global because a window procedure has no access to the fixture, so turns
        // of an earlier test must be dropped here. It happens before the notebook exists, so a
        // turn told while the pages are being built would remain and upset the exact comparison in
        // the key test.
        s_turns.clear();
        // 375 x 309 is the size used in the geometry test, so the numbers found there hold for
        // this window too. The owner passed here is the window that gets its WM_CONTROL messages.
        book = WinCreateWindow(owner, WC_NOTEBOOK, nullptr, WS_VISIBLE | WS_TABSTOP | BKS_TABBEDDIALOG, 10, 30, 375,
            309, owner, HWND_TOP, 100, nullptr, nullptr);
        ASSERT_TRUE(book);
    }

    // Gives the id of the new page, or 0 when the page was not inserted, as with an unknown
    // reference page.
    ULONG insert(ULONG reference, USHORT style, USHORT order)
    {
        return LONGFROMMR(WinSendMsg(book, BKM_INSERTPAGE, MPFROMLONG(reference), MPFROM2SHORT(style, order)));
    }
    bool set(ULONG msg, ULONG id, char const* text)
    {
        return LONGFROMMR(WinSendMsg(book, msg, MPFROMLONG(id), const_cast<char*>(text)));
    }
    std::string text(ULONG msg, ULONG id)
    {
        // The buffer starts as "?", so a query that writes nothing can be told from a page whose
        // text is empty.
        char buffer[64] = "?";
        BOOKTEXT book_text { buffer, sizeof buffer };
        WinSendMsg(book, msg, MPFROMLONG(id), &book_text);
        return buffer;
    }
    ULONG query(ULONG reference, USHORT order)
    {
        return LONGFROMMR(WinSendMsg(book, BKM_QUERYPAGEID, MPFROMLONG(reference), MPFROM2SHORT(order, 0)));
    }
    // The page ids from the first to the last.
    std::vector<ULONG> order()
    {
        std::vector<ULONG> found;
        // A query past the last page gives 0 and ends the walk. The limit of 20 stops the loop
        // should the pages ever be linked in a circle.
        for (ULONG id = query(0, BKA_FIRST); id && found.size() < 20; id = query(id, BKA_NEXT))
            found.push_back(id);
        return found;
    }
    ULONG top() { return query(0, BKA_TOP); }

    // Builds the settings notebook: five pages as its dialog inserts and names them, each
    // page window 330 x 262 with two tab-stop buttons.
    void build_settings_book()
    {
        constexpr USHORT major = BKA_MAJOR | BKA_STATUSTEXTON, minor = BKA_MINOR | BKA_STATUSTEXTON;
        // The first page goes into an empty notebook and the others each go last, so ids[n] is the
        // page at position n. Positions 0, 2 and 4 are major pages and get a tab text; 1 and 3 are
        // minor and get none.
        ids.push_back(insert(0, major, BKA_NEXT));
        ids.push_back(insert(0, minor, BKA_LAST));
        ids.push_back(insert(0, major, BKA_LAST));
        ids.push_back(insert(0, minor, BKA_LAST));
        ids.push_back(insert(0, major, BKA_LAST));
        set(BKM_SETTABTEXT, ids[0], "Options");
        set(BKM_SETTABTEXT, ids[4], "About");
        set(BKM_SETSTATUSLINETEXT, ids[0], "Page 1 of 2");
        set(BKM_SETSTATUSLINETEXT, ids[1], "Page 2 of 2");
        set(BKM_SETTABTEXT, ids[2], "Pop Mail");
        set(BKM_SETSTATUSLINETEXT, ids[2], "Page 1 of 2");
        set(BKM_SETSTATUSLINETEXT, ids[3], "Page 2 of 2");
        set(BKM_SETSTATUSLINETEXT, ids[4], "About this program");
        WinSendMsg(book, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(static_cast<ULONG>(SYSCLR_DIALOGBACKGROUND)),
            MPFROMLONG(BKA_BACKGROUNDPAGECOLORINDEX));
        for (std::size_t n = 0; n < ids.size(); ++n) {
            // Created without WS_VISIBLE and at 0, 0: showing and placing the page is left to the
            // notebook, which the tests then check. The notebook is both parent and owner, and
            // PageWndProc relies on the latter.
            HWND page = WinCreateWindow(
                book, page_class, "", 0, 0, 0, 330, 262, book, HWND_TOP, 301 + static_cast<ULONG>(n), nullptr, nullptr);
            std::string label = "page " + std::to_string(n + 1);
            // Each button is put at the bottom of the sibling order, so the one created first
            // stays in front and is the page's first tab stop.
            first.push_back(WinCreateWindow(page, WC_BUTTON, label.c_str(), WS_VISIBLE | WS_TABSTOP, 10, 200, 100, 24,
                page, HWND_BOTTOM, 1, nullptr, nullptr));
            WinCreateWindow(page, WC_BUTTON, "second", WS_VISIBLE | WS_TABSTOP, 10, 150, 100, 24, page, HWND_BOTTOM, 2,
                nullptr, nullptr);
            pages.push_back(page);
            WinSendMsg(book, BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[n]), MPFROMHWND(page));
        }
        session.pump();
    }

    // Which of the five page windows show, as "1" for the first ...
    std::string shown()
    {
        std::string out;
        // Adds a digit for each visible page, so comparing with "3" also proves that the other
        // four are hidden. Two pages showing at once would read "12", none at all "".
        for (std::size_t n = 0; n < pages.size(); ++n)
            if (WinIsWindowVisible(pages[n]))
                out += std::to_string(n + 1);
        return out;
    }

    HWND owner { NULLHANDLE };
    HWND book { NULLHANDLE };
    // ids, pages and first are filled in step and share one index from 0, while shown() and the
    // labels count from 1.
    std::vector<ULONG> ids;
    std::vector<HWND> pages;
    std::vector<HWND> first; // each page's first tab stop
};

TEST_F(NotebookTest, InsertionOrders)
{
    EXPECT_EQ(query(0, BKA_FIRST), 0u) << "empty";
    EXPECT_EQ(top(), 0u);
    ULONG a = insert(0, BKA_MAJOR, BKA_NEXT); // into the empty notebook
    ULONG b = insert(0, BKA_MINOR, BKA_LAST);
    ULONG c = insert(0, BKA_MAJOR, BKA_FIRST);
    ULONG d = insert(a, BKA_MINOR, BKA_NEXT); // right after a
    // Step by step: a; then a b; then c a b; then c a d b, since d goes right after a and not to
    // the end.
    EXPECT_EQ(order(), (std::vector<ULONG> { c, a, d, b }));
    EXPECT_EQ(top(), a) << "the first page inserted stays current";
    EXPECT_EQ(query(d, BKA_PREV), a);
    EXPECT_EQ(query(b, BKA_NEXT), 0u);
    EXPECT_EQ(query(c, BKA_PREV), 0u);
    EXPECT_EQ(query(0, BKA_LAST), b);
    EXPECT_EQ(insert(99, BKA_MAJOR, BKA_NEXT), 0u) << "no such reference page";
    EXPECT_EQ(order().size(), 4u);
    std::vector<ULONG> all { a, b, c, d };
    // std::unique only finds equal neighbours, so the ids are sorted first.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end()) << "ids are distinct";
}

TEST_F(NotebookTest, TabAndStatusTexts)
{
    build_settings_book();
    struct Row {
        std::size_t page;
        char const* tab;
        char const* status;
    } const rows[] = {
        { 0, "Options", "Page 1 of 2" },
        { 1, "", "Page 2 of 2" },
        { 2, "Pop Mail", "Page 1 of 2" },
        { 3, "", "Page 2 of 2" },
        { 4, "About", "About this program" },
    };
    // The minor pages must read back as empty rather than as the "?" that text() puts in its
    // buffer, so the query has to succeed for them as well.
    for (auto const& row : rows) {
        EXPECT_EQ(text(BKM_QUERYTABTEXT, ids[row.page]), row.tab) << "page " << row.page + 1;
        EXPECT_EQ(text(BKM_QUERYSTATUSLINETEXT, ids[row.page]), row.status) << "page " << row.page + 1;
    }
    EXPECT_FALSE(set(BKM_SETTABTEXT, 77, "none"));
    EXPECT_EQ(top(), ids[0]) << "it opens at the first page";
    EXPECT_EQ(shown(), "1");

    // The pages keep their size and stand at the top of the page area, centred.
    SWP swp = position(pages[0]);
    EXPECT_EQ(swp.cx, 330);
    EXPECT_EQ(swp.cy, 262);
    EXPECT_EQ(swp.x, 22);
    EXPECT_EQ(swp.y, 24);
}

TEST_F(NotebookTest, CtrlPageKeysTurnWhereverTheFocusIs)
{
    build_settings_book();
    WinSetFocus(HWND_DESKTOP, first[0]);
    struct Row {
        char const* name;
        USHORT vkey;
        std::string shown;
        std::size_t focus_page;
    } const rows[] = {
        { "Ctrl+PgDn to the minor page", VK_PAGEDOWN, "2", 1 },
        { "Ctrl+PgDn to Pop Mail", VK_PAGEDOWN, "3", 2 },
        { "Ctrl+PgDn", VK_PAGEDOWN, "4", 3 },
        { "Ctrl+PgDn to About", VK_PAGEDOWN, "5", 4 },
        { "Ctrl+PgDn at the last page", VK_PAGEDOWN, "5", 4 },
        { "Ctrl+PgUp", VK_PAGEUP, "4", 3 },
    };
    // The rows build on one another, each starting from the page the row before left. The fifth
    // tries to go past the end and must stay on page 5 with the focus unmoved.
    for (auto const& row : rows) {
        session.key(row.vkey, display::ModCtrl);
        EXPECT_EQ(shown(), row.shown) << row.name;
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), first[row.focus_page]) << row.name << ": the first tab stop";
    }
    // From the second button of a page, too.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(pages[3], 2));
    session.key(VK_PAGEUP, display::ModCtrl);
    EXPECT_EQ(shown(), "3");
    // A plain PgDn is not the notebook's.
    session.key(VK_PAGEDOWN);
    EXPECT_EQ(shown(), "3");

    // Every turn told the owner, from and to.
    std::vector<std::pair<ULONG, ULONG>> want { { ids[0], ids[1] }, { ids[1], ids[2] }, { ids[2], ids[3] },
        { ids[3], ids[4] }, { ids[4], ids[3] }, { ids[3], ids[2] } };
    // Six turns for eight key presses: Ctrl+PgDn at the last page and the plain PgDn turn nothing
    // and so must tell nothing.
    EXPECT_EQ(s_turns, want);
}

TEST_F(NotebookTest, TabsAndPageArrowsTurnWithTheMouse)
{
    build_settings_book();
    // The tabs: "Options" (current, raised), "Pop Mail", "About".
    HPS hps = WinGetPS(book);
    // Tab positions depend on the text widths, so these are measured in the notebook's own
    // presentation space. The TXTBOX_CONCAT point gives the advance, where a following character
    // would start.
    std::vector<LONG> widths;
    for (char const* t : { "Options", "Pop Mail", "About" }) {
        POINTL box[TXTBOX_COUNT] = {};
        GpiQueryTextBox(hps, static_cast<LONG>(std::strlen(t)), t, TXTBOX_COUNT, box);
        widths.push_back(box[TXTBOX_CONCAT].x);
    }
    WinReleasePS(hps);
    auto layout = controls::notebook_layout(375, 309, 15);
    // Three tabs for five pages, so tabs[1] belongs to page 3 and tabs[2] to page 5. The
    // rectangles are worked out once, with the first tab current, yet they serve after later
    // turns: a tab that becomes current grows equally on opposite sides, as 58 to 124 becomes 56
    // to 126, and its middle stays at 91.
    auto tabs = controls::notebook_tab_rects(layout, widths, 0);
    auto middle = [&](RECTL const& r) {
        return headless::Where(book, POINTL { (r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2 });
    };

    struct Row {
        char const* name;
        headless::Where at;
        std::string shown;
    } const rows[] = {
        { "the Pop Mail tab", middle(tabs[1]), "3" },
        { "next page arrow", middle(layout.next), "4" },
        { "next page arrow", middle(layout.next), "5" },
        { "next page arrow at the end", middle(layout.next), "5" },
        { "previous page arrow", middle(layout.previous), "4" },
        { "the Options tab", middle(tabs[0]), "1" },
        { "previous page arrow at the start", middle(layout.previous), "1" },
    };
    // Again each click starts from the page the last one left. The arrows visit minor pages as
    // well, while a tab goes straight to its major page.
    for (auto const& row : rows) {
        session.click(row.at);
        EXPECT_EQ(shown(), row.shown) << row.name;
    }
    // A click on the current tab gives the notebook the focus; then Right and Left go from
    // tab to tab.
    session.click(middle(tabs[0]));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book);
    // With the focus on the notebook itself, Right goes from page 1 to page 3 and then 5, passing
    // over the minor pages that have no tab.
    session.key(VK_RIGHT);
    EXPECT_EQ(shown(), "3");
    session.key(VK_RIGHT);
    EXPECT_EQ(shown(), "5");
    session.key(VK_LEFT);
    EXPECT_EQ(shown(), "3");
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), book);
}

TEST_F(NotebookTest, TurnToPageByTheProgram)
{
    build_settings_book();
    WinSetFocus(HWND_DESKTOP, owner);
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(ids[3]), nullptr)));
    EXPECT_EQ(shown(), "4");
    EXPECT_EQ(top(), ids[3]);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owner) << "a focus outside the notebook stays";
    // Now the focus is on a button of the page about to be hidden. It may not stay on an invisible
    // window, so the notebook must move it to the first tab stop of the new page.
    WinSetFocus(HWND_DESKTOP, first[3]);
    WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(ids[0]), nullptr);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), first[0]) << "a focus on the hidden page moves along";
    // An id that belongs to no page is refused with FALSE.
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(book, BKM_TURNTOPAGE, MPFROMLONG(99), nullptr)));
    EXPECT_EQ(HWNDFROMMP(WinSendMsg(book, BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(ids[2]), nullptr)), pages[2]);
}

}
