// Input: double clicks, motion starts, context menus, keys, capture, drops.
#include "pm_fixture.h"
#include "support/msg_recorder.h"

using namespace msgflags;

namespace {

// Injects pointer, key and drop events through the headless session and checks which window gets
// which messages, in what order and with what parameters. Each test starts with a parent and a
// child whose messages go to one recorder. Events enter at the driver, the pump dispatches them,
// and the log is then compared. Tests clear the log between steps, because most comparisons are
// against the whole list.
class InputTest : public PmTest {
public:
    InputTest()
    {
        top = child(HWND_DESKTOP, 100, 100, 200, 100);
        // The child's corner is at (150, 120) on the screen and it reaches to (210, 160). The
        // screen points used in the tests follow from this: (160, 130) is (10, 10) in the child.
        kid = child(top, 50, 20, 60, 40);
        session.pump();
        // Watching begins after the pump, so messages from creating and showing the windows stay
        // out of the log.
        recorder.watch(top);
        recorder.watch(kid);
        recorder.ignore(WM_PAINT);
        // Pointer moves would put a varying number of entries between the messages that the tests
        // count.
        recorder.ignore(WM_MOUSEMOVE);
    }
    // Gives both events the same time stamp, so the distance between two calls is exactly the
    // difference of their times. Nothing is dispatched until both events are queued.
    void press_release(POINTL at, int button, std::uint32_t time)
    {
        for (auto kind : { display::PointerEvent::Kind::Press, display::PointerEvent::Kind::Release }) {
            display::PointerEvent e;
            e.kind = kind;
            e.button = button;
            e.screen = { at.x, at.y };
            e.time_ms = time;
            session.driver()->inject_pointer(display::NoTopLevel, e);
        }
        session.pump();
    }
    HWND top, kid;
    MsgRecorder recorder;
};

TEST_F(InputTest, SecondPressIsADoubleClickOnlyNearInTimeAndPlace)
{
    // Both limits are inclusive: 500 ms and 4 pixels still make a double click, one more of either
    // does not.
    struct Case {
        char const* name;
        std::uint32_t dt;
        LONG dx;
        ULONG second;
    } const cases[] = {
        { "at once", 0, 0, WM_BUTTON1DBLCLK },
        { "500 ms later", 500, 0, WM_BUTTON1DBLCLK },
        { "501 ms later", 501, 0, WM_BUTTON1DOWN },
        { "4 px away", 100, 4, WM_BUTTON1DBLCLK },
        { "5 px away", 100, 5, WM_BUTTON1DOWN },
    };
    std::uint32_t t = 10000;
    for (auto const& c : cases) {
        // Moves ten seconds on, far past the double click time, so a case's first press can't pair
        // with the last press of the case before.
        t += 10000;
        press_release({ 160, 130 }, 1, t);
        press_release({ 160 + c.dx, 130 }, 1, t + c.dt);
        EXPECT_EQ(
            recorder.messages_to(kid), (std::vector<ULONG> { WM_BUTTON1DOWN, WM_BUTTON1UP, c.second, WM_BUTTON1UP }))
            << c.name;
        recorder.clear();
    }
}

TEST_F(InputTest, ButtonMessagesCarryWindowCoordinatesAndShiftState)
{
    // Built by hand because press_release() sets no modifiers. The Ctrl state travels in the event
    // and must come out in the upper half of mp2.
    display::PointerEvent e;
    e.kind = display::PointerEvent::Kind::Press;
    e.button = 1;
    e.screen = { 160, 130 };
    e.modifiers = display::ModCtrl;
    session.driver()->inject_pointer(display::NoTopLevel, e);
    session.pump();
    // A press on the child at (160, 130) on the screen, which is (10, 10) in the child.
    expect_sequence(recorder,
        { { WM_BUTTON1DOWN, posted | mp1 | mp2, MPFROM2SHORT(10, 10), MPFROM2SHORT(0, KC_CTRL) } },
        "press on the child");
}

TEST_F(InputTest, MotionStartComesOnceWhenTheButtonMovesBeyondFourPixels)
{
    session.press(POINTL { 160, 130 });
    // Four pixels off on both axes, which is still within the limit, so no motion starts.
    session.move(POINTL { 164, 126 });
    EXPECT_TRUE(recorder.messages_to(kid) == (std::vector<ULONG> { WM_BUTTON1DOWN }));
    // Five pixels to the right passes the limit.
    session.move(POINTL { 165, 130 });
    session.move(POINTL { 230, 130 }); // out of the child: motion start still went to the child
    session.release(POINTL { 230, 130 });
    EXPECT_EQ(
        recorder.messages_to(kid), (std::vector<ULONG> { WM_BUTTON1DOWN, WM_BUTTON1MOTIONSTART, WM_BUTTON1MOTIONEND }));
    // Nothing has captured the pointer, so the button's release goes to the window under it, the
    // parent, while the end of the motion goes to the child where it began.
    EXPECT_EQ(recorder.messages_to(top), (std::vector<ULONG> { WM_BUTTON1UP }));
}

TEST_F(InputTest, ContextMenuFromButtonTwoAndFromTheKeyboard)
{
    session.right_click(POINTL { 160, 130 });
    // A right click without motion: the button messages, then the menu at the pointer.
    expect_sequence(recorder,
        { { WM_BUTTON2DOWN, posted }, { WM_BUTTON2UP, posted },
            { WM_CONTEXTMENU, posted | mp1 | mp2, MPFROM2SHORT(10, 10), MPFROMLONG(TRUE) } },
        "right click");
    // The pointer stays inside the child all the way, from 160 to 200, so it is the motion and not
    // a change of window that keeps the menu away.
    session.drag(POINTL { 160, 130 }, POINTL { 200, 130 }, 4, 2);
    EXPECT_EQ(recorder.messages_to(kid), (std::vector<ULONG> { WM_BUTTON2DOWN, WM_BUTTON2UP }))
        << "a right drag is no click";
    recorder.clear();

    WinSetFocus(HWND_DESKTOP, kid);
    // The focus change sends messages of its own, which must not count as results of the key.
    recorder.clear();
    // With no pointer position to report, the menu is placed at the middle of the 60 by 40 child,
    // (30, 20), and FALSE in mp2 marks it as coming from the keyboard.
    session.key(VK_F10, display::ModShift);
    expect_sequence(
        recorder, { { WM_CONTEXTMENU, posted | mp1 | mp2, MPFROM2SHORT(30, 20), MPFROMLONG(FALSE) } }, "Shift+F10");
    session.key(VK_MENU);
    EXPECT_EQ(recorder.messages(), (std::vector<ULONG> { WM_CONTEXTMENU })) << "the Menu key";
}

TEST_F(InputTest, KeysGoToTheFocusWindowAsWmChar)
{
    WinSetFocus(HWND_DESKTOP, kid);
    recorder.clear();
    // One key gives two messages to the child, for press and release, and each is passed on to the
    // parent before the next one arrives.
    session.key('a');
    // The plain class leaves its keys to WinDefWindowProc, which hands them to the owner.
    expect_sequence(recorder,
        { { WM_CHAR, posted }, { WM_CHAR, sent | defproc }, { WM_CHAR, posted }, { WM_CHAR, sent | defproc } },
        "a key to a child that does not use it");
    // The key is sent again for a look at the parameters. The exact counts and the indices below
    // rely on expect_sequence() having emptied the log.
    session.key('a');
    ASSERT_EQ(recorder.messages_to(kid), (std::vector<ULONG> { WM_CHAR, WM_CHAR }));
    // Entries 0 and 2 are the child's press and release; 1 and 3 are the copies that went to the
    // parent.
    auto const& down = recorder.log()[0];
    auto const& up = recorder.log()[2];
    EXPECT_EQ(recorder.log()[1].hwnd, top);
    EXPECT_EQ(SHORT1FROMMP(down.mp1) & (KC_CHAR | KC_KEYUP), KC_CHAR);
    EXPECT_EQ(SHORT1FROMMP(down.mp2), 'a');
    EXPECT_TRUE(SHORT1FROMMP(up.mp1) & KC_KEYUP);
    recorder.clear();
    session.key(VK_ESC);
    ASSERT_FALSE(recorder.log().empty());
    EXPECT_TRUE(SHORT1FROMMP(recorder.log()[0].mp1) & KC_VIRTUALKEY);
    // A virtual key travels in the upper half of mp2, a character in the lower half.
    EXPECT_EQ(SHORT2FROMMP(recorder.log()[0].mp2), VK_ESC);
}

// Characters past 16 bits keep their top bits in mp1's top byte, clear of the scan-code flag.
TEST_F(InputTest, WmCharCarriesWholeCharacters)
{
    WinSetFocus(HWND_DESKTOP, kid);
    // The first three characters fit in 16 bits; the last two do not. U+10FFFF, the highest there
    // is, splits into 0xFFFF and a top part of 0x10.
    for (char32_t ch : { U'a', U'\u00e9', U'\u20ac', U'\U0001F600', U'\U0010FFFF' }) {
        recorder.clear();
        session.key(ch);
        ASSERT_EQ(recorder.messages_to(kid), (std::vector<ULONG> { WM_CHAR, WM_CHAR })) << static_cast<ULONG>(ch);
        auto const& down = recorder.log()[0];
        EXPECT_EQ(CHARFROMMP(down.mp1, down.mp2), static_cast<ULONG>(ch)) << static_cast<ULONG>(ch);
        // The scan-code flag is in the mask to show that the character's top bits did not spill
        // into the flags.
        EXPECT_EQ(SHORT1FROMMP(down.mp1) & (KC_CHAR | KC_SCANCODE | KC_KEYUP), KC_CHAR) << static_cast<ULONG>(ch);
        EXPECT_EQ((LONGFROMMP(down.mp1) >> 16) & 0xFF, 1u) << "repeat count";
    }
    recorder.clear();
    session.key(VK_LEFT, display::ModShift);
    ASSERT_FALSE(recorder.log().empty());
    EXPECT_EQ(CHARFROMMP(recorder.log()[0].mp1, recorder.log()[0].mp2), 0u) << "a virtual key carries no character";
    // Compared without a mask: no other flag may be set, KC_CHAR included.
    EXPECT_EQ(SHORT1FROMMP(recorder.log()[0].mp1), KC_VIRTUALKEY | KC_SHIFT);
}

TEST_F(InputTest, CaptureTakesAllPointerInput)
{
    WinSetCapture(HWND_DESKTOP, kid);
    // The driver knows only top-level windows, so a capture by the child shows up as a grab by its
    // parent's top level.
    EXPECT_EQ(session.driver()->grab(), session.top_level(top));
    // The child's corner is at (150, 120), so this point is (-40, -10) in its coordinates.
    // Negative positions are packed into mp1 as 16-bit values, hence the casts in the expected
    // message.
    session.click(POINTL { 110, 110 }); // on the parent
    expect_sequence(recorder,
        { { WM_BUTTON1DOWN, posted | mp1, MPFROM2SHORT(static_cast<USHORT>(-40), static_cast<USHORT>(-10)) },
            { WM_BUTTON1UP, posted } },
        "click while the child holds the capture");
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    EXPECT_EQ(session.driver()->grab(), display::NoTopLevel);
    // The same click after the release of the capture must go to the parent again, as the window
    // under the pointer.
    session.click(POINTL { 110, 110 });
    EXPECT_EQ(recorder.messages_to(top), (std::vector<ULONG> { WM_BUTTON1DOWN, WM_BUTTON1UP }));
}

TEST_F(InputTest, DroppedColoursAndFontsBecomePresentationParameters)
{
    // For a colour, Ctrl chooses between background and foreground; the id is expected both in the
    // message and in the query that follows.
    struct Case {
        char const* name;
        bool font;
        bool ctrl;
        ULONG id;
    } const cases[] = {
        { "colour", false, false, PP_BACKGROUNDCOLOR },
        { "colour with Ctrl", false, true, PP_FOREGROUNDCOLOR },
        { "font", true, false, PP_FONTNAMESIZE },
    };
    for (auto const& c : cases) {
        recorder.clear();
        if (c.font)
            session.drop_font(headless::Where(kid, { 5, 5 }), "10.DejaVu Sans");
        else
            session.drop_colour(headless::Where(kid, { 5, 5 }), 0x123456, c.ctrl);
        ASSERT_FALSE(recorder.log().empty()) << c.name;
        // The change message has to be the first thing logged, so the drop itself must not reach
        // the window as some other message before it.
        EXPECT_EQ(recorder.log()[0].msg, WM_PRESPARAMCHANGED) << c.name;
        EXPECT_EQ(LONGFROMMP(recorder.log()[0].mp1), c.id) << c.name;
        char buffer[64] = {};
        ULONG found = 0;
        // QPF_NOINHERIT leaves out values from the owner, so a hit proves that the drop set the
        // parameter on the child itself. A colour comes back as 4 bytes, a font as its name
        // string.
        ULONG n = WinQueryPresParam(kid, c.id, 0, &found, sizeof buffer, buffer, QPF_NOINHERIT);
        EXPECT_EQ(found, c.id) << c.name;
        if (c.font)
            EXPECT_STREQ(buffer, "10.DejaVu Sans");
        else
            EXPECT_EQ(n, 4u);
    }
}

}
