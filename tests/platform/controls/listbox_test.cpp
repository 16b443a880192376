// The list box: rows as numbers, and selection by keys and mouse with its notifications.
#include "controls/listbox_metrics.h"
#include "fixture.h"

#include <string>
#include <vector>

namespace {

TEST(ListGeometry, RowsAndScrolling)
{
    // 200 x 90 with 17-pixel rows: five whole rows inside the edge, the strip at the right.
    auto layout = controls::listbox_layout(200, 90, 17);
    // Rows are laid downward from y 88: 5 x 17 = 85 pixels put the bottom of the last one at 3.
    // Row 2 therefore runs from 88 - 34 = 54 down to 37.
    EXPECT_EQ(layout.visible, 5);
    EXPECT_EQ(layout.rows.xRight, 183);
    EXPECT_EQ(layout.up.yTop, 88);
    RECTL third = controls::listbox_row(layout, 0, 2);
    EXPECT_EQ(third.yTop, 54);
    EXPECT_EQ(third.yBottom, 37);
    struct Hit {
        LONG top, x, y, item;
    } const hits[] = { { 0, 10, 87, 0 }, { 0, 10, 54, 1 } /* a top edge lies outside */, { 0, 10, 53, 2 },
        { 3, 10, 87, 3 }, { 0, 190, 60, -1 }, { 0, 10, 1, -1 }, { 6, 10, 70, -1 } /* past the 7 items */ };
    // The item is top plus the row hit, or -1 off the rows. With top 6, y 70 falls in row 1, which
    // would be item 7 of a list that ends at 6.
    for (auto const& h : hits)
        EXPECT_EQ(controls::listbox_item_at(layout, h.top, 7, h.x, h.y), h.item) << h.top << "," << h.x << "," << h.y;
    struct Show {
        LONG top, index, want;
    } const shows[] = { { 0, 3, 0 }, { 0, 5, 1 }, { 0, 6, 2 }, { 2, 0, 0 }, { 2, 4, 2 } };
    // The list scrolls by the least that brings the item into view: with five rows, item 5 needs
    // top 5 - 4 = 1, while item 4 already shows from top 2 and moves nothing.
    for (auto const& s : shows)
        EXPECT_EQ(controls::listbox_top_to_show(layout, s.top, 7, s.index), s.want) << s.top << " " << s.index;
}

class ListTest : public ControlsTest {
protected:
    // ASSERT_TRUE returns from the function it stands in, which works here but not in a
    // constructor. The recorder starts last, so that what the setup sends is not counted as a
    // notice.
    void SetUp() override
    {
        owner = plain_window(100, 100, 300, 200);
        list = WinCreateWindow(
            owner, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 90, owner, HWND_TOP, 7, nullptr, nullptr);
        ASSERT_TRUE(list);
        for (char const* item : { "apple", "Banana", "blueberry", "cherry", "date", "elder", "fig" })
            WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(LIT_END)), const_cast<char*>(item));
        session.pump();
        recorder.watch(owner);
    }
    // The index arrives as an unsigned 16-bit half; the cast turns 0xFFFF into -1, so that an
    // empty selection compares equal to LIT_NONE.
    int selection() { return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, nullptr, nullptr))); }
    int top() { return SHORT1FROMMR(WinSendMsg(list, LM_QUERYTOPINDEX, nullptr, nullptr)); }
    // Takes the codes from the high half of mp1 and empties the recorder, so a second call reports
    // just what came after the first.
    std::vector<USHORT> notices()
    {
        std::vector<USHORT> out;
        for (auto const& r : received(recorder, owner, WM_CONTROL))
            out.push_back(SHORT2FROMMP(r.mp1));
        recorder.clear();
        return out;
    }
    // The middle of the row that shows item index while the list is scrolled to the top.
    headless::Where row(LONG index) { return { list, POINTL { 40, 88 - 17 * index - 8 } }; }

    MsgRecorder recorder;
    HWND owner { NULLHANDLE };
    HWND list { NULLHANDLE };
};

using Codes = std::vector<USHORT>;

TEST_F(ListTest, KeysAndClicksSelect)
{
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 7u);
    EXPECT_EQ(selection(), LIT_NONE);
    char text[8] = {};
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(1, sizeof text), text)), 6u);
    EXPECT_STREQ(text, "Banana");
    WinSetFocus(HWND_DESKTOP, list);
    // The rows share one list: each starts from the selection and scroll position that the one
    // before left, so their order matters. Home, for example, brings top back to 0, which the
    // clicks through row() need.
    struct Row {
        char const* name;
        std::function<void()> act;
        int selection, top;
        Codes codes;
    } const rows[] = {
        { "Down from none", [&] { session.key(VK_DOWN); }, 0, 0, { LN_SELECT } },
        { "Up at the first", [&] { session.key(VK_UP); }, 0, 0, {} },
        { "End scrolls", [&] { session.key(VK_END); }, 6, 2, { LN_SELECT } },
        { "PgUp", [&] { session.key(VK_PAGEUP); }, 1, 1, { LN_SELECT } },
        { "a letter: the next that starts with it", [&] { session.key('b'); }, 2, 1, { LN_SELECT } },
        { "again, round to the first", [&] { session.key('B'); }, 1, 1, { LN_SELECT } },
        { "Enter", [&] { session.key(VK_ENTER); }, 1, 1, { LN_ENTER } },
        { "Home", [&] { session.key(VK_HOME); }, 0, 0, { LN_SELECT } },
        { "a click", [&] { session.click(row(3)); }, 3, 0, { LN_SELECT } },
        { "a click on the selected item", [&] { session.click(row(3)); }, 3, 0, {} },
        { "a double click", [&] { session.double_click(row(4)); }, 4, 0, { LN_SELECT, LN_ENTER } },
        { "the down arrow of the strip",
            [&] {
                session.click({ list, POINTL { 190, 8 } });
            },
            4, 1, {} },
    };
    for (auto const& r : rows) {
        r.act();
        EXPECT_EQ(selection(), r.selection) << r.name;
        EXPECT_EQ(top(), r.top) << r.name;
        EXPECT_EQ(notices(), r.codes) << r.name;
    }
    // The program's selection does not notify; a letter nothing starts with goes to the owner.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(6), MPFROMLONG(TRUE));
    EXPECT_EQ(selection(), 6);
    session.key('z');
    EXPECT_EQ(selection(), 6);
    EXPECT_EQ(notices(), Codes {});
    // Emptying the list has to drop the selection too, or 6 would still name an item that is gone.
    WinSendMsg(list, LM_DELETEALL, nullptr, nullptr);
    EXPECT_EQ(selection(), LIT_NONE);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, nullptr, nullptr)), 0u);
}

}
