// Entry fields: the text limit, editing keys and selection, the mouse, the clipboard, the
// password style, the caret, and what reaches the owner.
#include "fixture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Selection = std::pair<USHORT, USHORT>;
// The expected pair is compared with what EM_QUERYSEL answers, which is the lower boundary first
// and not the order of movement: after two Shift+Left from boundary 11 the caret stands at 9, and
// the pair is 9, 11.
Selection sel(USHORT anchor, USHORT caret) { return { anchor, caret }; }

constexpr ULONG field_style = WS_VISIBLE | WS_TABSTOP | ES_AUTOSCROLL | ES_MARGIN;

// Makes entry fields as children of one plain window that is also their owner, so their notices
// and the keys they pass on can be recorded at `top` and their pixels read from a capture of it.
// The base class has already set up the message queue and registered the plain class when this
// constructor creates the window.
class EntryTest : public ControlsTest {
public:
    EntryTest() { top = plain_window(100, 100, 300, 60); }

    // Every field made here has id 7 and the same lower left corner, so a test that makes several
    // in turn destroys each one first unless it means them to overlap. The pump handles what the
    // creation queued before the caller goes on.
    HWND make(ULONG style = field_style, PCSZ text = "", LONG cx = 200)
    {
        HWND hwnd
            = WinCreateWindow(top, WC_ENTRYFIELD, text, style, 20, 20, cx, 16, top, HWND_TOP, 7, nullptr, nullptr);
        session.pump();
        return hwnd;
    }

    std::string text_of(HWND hwnd) const
    {
        // Large enough for the default limit: 32 characters of at most four UTF-8 bytes take 128
        // bytes and a terminator.
        char buffer[256] = {};
        WinQueryWindowText(hwnd, sizeof buffer, buffer);
        return buffer;
    }

    static std::pair<USHORT, USHORT> selection(HWND hwnd)
    {
        MRESULT r = WinSendMsg(hwnd, EM_QUERYSEL, nullptr, nullptr);
        return { SHORT1FROMMP(r), SHORT2FROMMP(r) };
    }

    // The notification codes the owner got from the field.
    std::vector<USHORT> notices(MsgRecorder const& recorder) const
    {
        std::vector<USHORT> out;
        // WM_CONTROL carries the control's id in the low half of mp1 and the notification code in
        // the high half. The id is not looked at, so notices of two fields under `top` would be
        // mixed.
        for (auto const& r : received(recorder, top, WM_CONTROL))
            out.push_back(SHORT2FROMMP(r.mp1));
        return out;
    }

    // The colour at a point of the top window (its own coordinates).
    std::uint32_t pixel(LONG x, LONG y) const
    {
        auto image = session.capture(top);
        // Window coordinates start at the bottom and the image's rows at the top, so y is flipped:
        // in an image 60 rows high, y 28 is read from row 31. The mask leaves only the 24 bits of
        // red, green and blue.
        return image.pixels[static_cast<std::size_t>((image.cy - 1 - y) * image.cx + x)] & 0xFFFFFF;
    }

    HWND top { NULLHANDLE };
};

TEST_F(EntryTest, TakesNoMoreThanItsLimitOfWholeCharacters)
{
    struct Case {
        char const* name;
        // Without a value no EM_SETTEXTLIMIT is sent, and the query below must then answer the
        // default of 32.
        std::optional<USHORT> limit;
        // The last case splits its literal after \x7f because a hex escape takes every hex digit
        // that follows, and the c would become part of it.
        std::string typed;
        std::string kept;
    } const cases[] = {
        { "40 typed, the default limit of 32", std::nullopt, std::string(40, 's'), std::string(32, 's') },
        { "UTF-8 kept whole", std::nullopt, "h\u00e9llo \u20ac\U0001F600", "h\u00e9llo \u20ac\U0001F600" },
        { "limit 5 counts characters, not bytes", 5, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
            "\u00e9\u00e9\u00e9\u00e9\u00e9" },
        { "control characters are not typed", std::nullopt,
            "a\tb\x7f"
            "c",
            "abc" },
    };
    for (auto const& c : cases) {
        HWND field = make();
        // Typed keys go to the focus window, so the field must have the focus before any text is
        // typed.
        WinSetFocus(HWND_DESKTOP, field);
        if (c.limit)
            WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(*c.limit), nullptr);
        session.type(c.typed);
        EXPECT_EQ(text_of(field), c.kept) << c.name;
        EXPECT_EQ(LONGFROMMR(WinSendMsg(field, EM_QUERYTEXTLIMIT, nullptr, nullptr)), c.limit.value_or(32)) << c.name;
        // The lookup by id 7 further down must find the later field, not one left over from this
        // loop.
        WinDestroyWindow(field);
    }

    // A text set from outside is cut to the limit too; a short buffer gets whole characters.
    HWND field = make(field_style, "");
    WinSetWindowText(field, std::string(40, 'x').c_str());
    EXPECT_EQ(text_of(field), std::string(32, 'x'));
    char buffer[32];
    // The 32 bytes hold 31 letters and the terminator, one letter less than the field has.
    EXPECT_EQ(WinQueryDlgItemText(top, 7, sizeof buffer, buffer), 31u);
    WinSetWindowText(field, "\u00e9\u00e9");
    char three[4];
    // Four bytes leave three for text. The first letter takes two and the second would need two
    // more, so the answer is 2 and not a string ending in half a character.
    EXPECT_EQ(WinQueryWindowText(field, 4, three), 2) << "the second \u00e9 does not fit in three bytes";
    EXPECT_STREQ(three, "\u00e9");
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(1), nullptr);
    EXPECT_EQ(text_of(field), "\u00e9") << "a lower limit cuts the text";
}

TEST_F(EntryTest, EditingKeysAndTheSelection)
{
    using Step = std::function<void()>;
    // Returns a step that presses the keys when it is run, not when the table is built. The list
    // is captured by copy, since the parameter is gone by the time the step runs.
    auto keys = [&](std::vector<std::pair<USHORT, unsigned>> list) {
        return [this, list] {
            for (auto [vkey, modifiers] : list)
                session.key(vkey, modifiers);
        };
    };
    auto ctrl = [&](char letter) { return [this, letter] { session.key(letter, display::ModCtrl); }; };
    // Only the pointer is captured, so the text must outlive the step; the string literals in the
    // table do.
    auto type = [&](char const* text) { return [this, text] { session.type(text); }; };
    constexpr unsigned shift = display::ModShift;
    struct Case {
        char const* name;
        std::vector<Step> steps;
        std::string text;
        // Counted in characters: replacing everything with an accented letter and an exclamation
        // mark, three bytes in all, leaves 2, 2.
        std::pair<USHORT, USHORT> selection;
    } const cases[] = {
        { "Shift+Right selects from Home", { keys({ { VK_HOME, 0 }, { VK_RIGHT, shift }, { VK_RIGHT, shift } }) },
            "hello world", { 0, 2 } },
        { "Shift+Left from End", { keys({ { VK_LEFT, shift }, { VK_LEFT, shift } }) }, "hello world", { 9, 11 } },
        { "Backspace at the end", { keys({ { VK_BACKSPACE, 0 } }) }, "hello worl", { 10, 10 } },
        { "Delete at the start", { keys({ { VK_HOME, 0 }, { VK_DELETE, 0 } }) }, "ello world", { 0, 0 } },
        { "Backspace at the start does nothing", { keys({ { VK_HOME, 0 }, { VK_BACKSPACE, 0 } }) }, "hello world",
            { 0, 0 } },
        { "typing replaces the selection", { keys({ { VK_HOME, 0 }, { VK_END, shift } }), type("\u00e9!") }, "\u00e9!",
            { 2, 2 } },
        { "Ctrl+A then Delete", { ctrl('a'), keys({ { VK_DELETE, 0 } }) }, "", { 0, 0 } },
        { "Left ends a selection at its start", { ctrl('a'), keys({ { VK_LEFT, 0 } }) }, "hello world", { 0, 0 } },
        { "Right ends it at its end", { keys({ { VK_HOME, 0 }, { VK_RIGHT, shift }, { VK_RIGHT, 0 } }) }, "hello world",
            { 1, 1 } },
        { "inserting in the middle", { keys({ { VK_HOME, 0 }, { VK_RIGHT, 0 } }), type("-") }, "h-ello world",
            { 2, 2 } },
        { "Backspace removes a selection", { keys({ { VK_LEFT, shift }, { VK_LEFT, shift }, { VK_BACKSPACE, 0 } }) },
            "hello wor", { 9, 9 } },
    };
    for (auto const& c : cases) {
        HWND field = make(field_style, "hello world");
        WinSetFocus(HWND_DESKTOP, field);
        // Each case starts with the caret at boundary 11 and nothing selected; the expected values
        // depend on it, as with a lone Backspace ending at 10, 10.
        session.key(VK_END);
        for (auto const& step : c.steps)
            step();
        EXPECT_EQ(text_of(field), c.text) << c.name;
        EXPECT_EQ(selection(field), c.selection) << c.name;
        WinDestroyWindow(field);
    }
}

TEST_F(EntryTest, CopyCutAndPasteThroughTheClipboard)
{
    HWND field = make(field_style, "alpha beta");
    WinSetFocus(HWND_DESKTOP, field);
    // Boundaries 6 and 10 enclose "beta"; the later 0 and 6 take "alpha " with its space.
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(6, 10), nullptr);
    session.key('c', display::ModCtrl);
    EXPECT_EQ(session.clipboard_text(), "beta");
    EXPECT_EQ(text_of(field), "alpha beta");
    WinSendMsg(field, EM_SETSEL, MPFROM2SHORT(0, 6), nullptr);
    session.key('x', display::ModCtrl);
    EXPECT_EQ(session.clipboard_text(), "alpha ");
    EXPECT_EQ(text_of(field), "beta");

    // Another program's text: the first line, as much as the limit leaves room for.
    session.set_clipboard_text("gr\u00fc\u00dfe\nsecond line");
    // The cut left the caret at the start, and the paste is expected after "beta".
    session.key(VK_END);
    session.key('v', display::ModCtrl);
    EXPECT_EQ(text_of(field), "betagr\u00fc\u00dfe");
    // The text now has nine characters, though eleven bytes, so a limit of 12 leaves room for
    // three of the ten digits.
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(12), nullptr);
    session.set_clipboard_text("0123456789");
    session.key(VK_INSERT, display::ModShift);
    EXPECT_EQ(text_of(field), "betagr\u00fc\u00dfe012") << "cut at the limit of 12";
    session.set_clipboard_text("");
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(field, EM_PASTE, nullptr, nullptr))) << "nothing to paste";
}

// A password field shows one asterisk a character and never gives its text away.
TEST_F(EntryTest, UnreadableShowsAsterisksAndNeverCopies)
{
    // Six characters in ten bytes, so an asterisk for each byte would not match the six of the
    // plain field.
    HWND secret = make(field_style | ES_UNREADABLE, "s\u00e9cr\U0001F600t");
    // Created directly to give it another id, with the same rectangle as the field from make().
    // Showing one at a time lets the two captures be compared pixel by pixel; neither has the
    // focus yet, so no caret differs between them.
    HWND plain = WinCreateWindow(
        top, WC_ENTRYFIELD, "******", field_style, 20, 20, 200, 16, top, HWND_TOP, 8, nullptr, nullptr);
    session.pump();
    WinShowWindow(secret, FALSE);
    session.pump();
    auto shown_plain = session.capture(top);
    WinShowWindow(plain, FALSE);
    WinShowWindow(secret, TRUE);
    session.pump();
    auto shown_secret = session.capture(top);
    EXPECT_EQ(shown_secret.pixels, shown_plain.pixels) << "six characters, six asterisks";

    session.set_clipboard_text("before");
    WinSetFocus(HWND_DESKTOP, secret);
    // With everything selected, a copy or cut that does nothing cannot be put down to an empty
    // selection.
    session.key('a', display::ModCtrl);
    for (char letter : { 'c', 'x' })
        session.key(letter, display::ModCtrl);
    session.key(VK_DELETE, display::ModShift);
    session.key(VK_INSERT, display::ModCtrl);
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(secret, EM_COPY, nullptr, nullptr)));
    EXPECT_EQ(session.clipboard_text(), "before");
    EXPECT_EQ(text_of(secret), "s\u00e9cr\U0001F600t") << "a refused cut removes nothing";
}

TEST_F(EntryTest, MousePlacesTheCaretAndSelects)
{
    HWND field = make(field_style | ES_AUTOSCROLL, "mmmmmmmm");
    HPS hps = WinGetPS(field);
    POINTL box[TXTBOX_COUNT];
    GpiQueryTextBox(hps, 1, "m", TXTBOX_COUNT, box);
    WinReleasePS(hps);
    LONG const m = box[TXTBOX_CONCAT].x;
    // The clicks are nudged by a third of a letter, which integer division would turn into 0 for a
    // very narrow one.
    ASSERT_GT(m, 4);
    LONG const text_left = 3 + 1; // the margin and the padding
    // Gives the point at a boundary between letters, counted from 0. With m at 9, at(3, 3) is x
    // 34, a third into the fourth letter, so boundary 3 is nearest; at(5, -3) is x 46, two thirds
    // into the fifth, so it is 5. This holds only while the text is not scrolled.
    auto at = [&](int boundary, LONG nudge = 0) {
        return headless::Where(field, { text_left + boundary * m + nudge, 8 });
    };

    session.click(at(3, m / 3));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field) << "a click takes the focus";
    EXPECT_EQ(selection(field), sel(3, 3)) << "nearest boundary, to the left";
    session.click(at(5, -m / 3));
    EXPECT_EQ(selection(field), sel(5, 5)) << "nearest boundary, to the right";
    // The previous click left the anchor at 5, and this one moves the other end to 2.
    session.click(at(2), 1, display::ModShift);
    EXPECT_EQ(selection(field), sel(2, 5)) << "Shift+click extends";
    session.drag(at(1), at(6), 5);
    EXPECT_EQ(selection(field), sel(1, 6)) << "a drag selects";
    session.click(headless::Where(field, { 190, 8 }));
    EXPECT_EQ(selection(field), sel(8, 8)) << "past the text: its end";
    session.double_click(at(2));
    EXPECT_EQ(selection(field), sel(0, 8)) << "a double click selects it all";
    WinSetWindowText(field, "mmmm");
    // No pump comes between setting the text and this click; one would let the field paint first
    // and change what is checked.
    session.click(at(2));
    EXPECT_EQ(selection(field), sel(2, 2)) << "a click on a new text not painted yet";
}

// EN_CHANGE for every change and none for moves; focus notices; keys it leaves go to its owner.
TEST_F(EntryTest, TellsItsOwner)
{
    HWND field = make();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(field, WM_QUERYDLGCODE, nullptr, nullptr)), DLGC_ENTRYFIELD);
    MsgRecorder recorder;
    recorder.watch(top);
    WinSetFocus(HWND_DESKTOP, field);
    session.type("ab");
    session.key(VK_LEFT);
    session.key(VK_BACKSPACE);
    session.key(VK_HOME);
    session.key(VK_BACKSPACE); // nothing to remove
    WinSetWindowText(field, "set");
    // The changes are a, b, the Backspace that removes a, and the text set from outside. Left,
    // Home and the Backspace at the start add none.
    EXPECT_EQ(notices(recorder), (std::vector<USHORT> { EN_SETFOCUS, EN_CHANGE, EN_CHANGE, EN_CHANGE, EN_CHANGE }));
    EXPECT_TRUE(LONGFROMMR(WinSendMsg(field, EM_QUERYCHANGED, nullptr, nullptr)));
    EXPECT_FALSE(LONGFROMMR(WinSendMsg(field, EM_QUERYCHANGED, nullptr, nullptr))) << "asking clears it";
    recorder.clear();

    struct Key {
        char const* name;
        USHORT vkey;
        unsigned modifiers;
    } const passed[] = {
        { "Tab", VK_TAB, 0 },
        { "Esc", VK_ESC, 0 },
        { "Enter", VK_NEWLINE, 0 },
        { "Ctrl+PgDn", VK_PAGEDOWN, display::ModCtrl },
        { "Ctrl+PgUp", VK_PAGEUP, display::ModCtrl },
    };
    for (auto const& k : passed) {
        recorder.clear();
        session.key(k.vkey, k.modifiers);
        auto chars = received(recorder, top, WM_CHAR);
        // Stops the test here, as the next line reads the first element.
        ASSERT_FALSE(chars.empty()) << k.name << " did not reach the owner";
        EXPECT_EQ(SHORT2FROMMP(chars[0].mp2), k.vkey) << k.name;
    }
    EXPECT_EQ(text_of(field), "set");
    recorder.clear();
    // The single EN_KILLFOCUS also shows that none of the passed keys had moved the focus away
    // earlier.
    WinSetFocus(HWND_DESKTOP, top);
    EXPECT_EQ(notices(recorder), (std::vector<USHORT> { EN_KILLFOCUS }));
}

// The caret shows and blinks only while the field has the focus; no timer runs otherwise.
TEST_F(EntryTest, CaretBlinksOnlyWhileFocused)
{
    HWND field = make(field_style, "");
    SWP swp = position(field);
    // The field's position is relative to `top`, so it serves pixel() directly: x is 17 + 3 + 1 =
    // 21 and y is 17 + 11 = 28.
    LONG const x = swp.x + 3 + 1, y = swp.y + swp.cy / 2; // the caret's place, in the top window
    std::uint32_t const white = 0xFFFFFF, black = 0x000000;
    EXPECT_EQ(pixel(x, y), white);
    EXPECT_FALSE(pm::next_timer_deadline()) << "no timer before the focus";

    WinSetFocus(HWND_DESKTOP, field);
    session.pump();
    EXPECT_EQ(pixel(x, y), black) << "shown at once";
    ASSERT_TRUE(pm::next_timer_deadline());
    session.advance(500);
    EXPECT_EQ(pixel(x, y), white) << "off after half a second";
    session.advance(500);
    EXPECT_EQ(pixel(x, y), black) << "on again";
    session.advance(300);
    session.key('w');
    // Typing moved the caret past the w; Home brings it back to the column being read.
    session.key(VK_HOME);
    // The caret came on 700 ms before this ends. Had the keys not restarted the period, it would
    // have gone off after 500; restarted, only 400 have passed.
    session.advance(400);
    EXPECT_EQ(pixel(x, y), black) << "a move keeps it on for a whole period";
    // Empties the field again, so that no part of a letter can darken the pixel once the caret is
    // gone.
    session.key(VK_DELETE);

    WinSetFocus(HWND_DESKTOP, top);
    session.pump();
    EXPECT_EQ(pixel(x, y), white);
    EXPECT_FALSE(pm::next_timer_deadline()) << "no timer once the focus left";
    session.advance(2000);
    EXPECT_EQ(pixel(x, y), white);
}

TEST_F(EntryTest, MarginGrowsTheWindowAroundItsTextRectangle)
{
    HWND with = make(field_style);
    // Without ES_MARGIN the window keeps the rectangle it was given. With it, 3 pixels are added
    // on each side: 20 becomes 17, 200 becomes 206 and 16 becomes 22.
    HWND without = make(WS_VISIBLE | ES_AUTOSCROLL);
    SWP a = position(with), b = position(without);
    EXPECT_EQ(a.x, 17);
    EXPECT_EQ(a.y, 17);
    EXPECT_EQ(a.cx, 206);
    EXPECT_EQ(a.cy, 22);
    EXPECT_EQ(b.x, 20);
    EXPECT_EQ(b.cx, 200);
}

}
