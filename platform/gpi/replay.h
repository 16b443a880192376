// Replaying a window's last paint. A paint whose drawing calls are those of the window's last
// paint, over the pixels that paint left and nothing else has touched since, leaves the pixels
// as they are: its calls are noted, not drawn. When one line's text differs but its glyphs sit
// where the old ones did (a clock's digits), only the columns those glyphs reach are drawn
// again, every call cut to them: a few spans apart, so that far-apart digits draw only their own. Anything else draws
// the whole paint, as it would have been.
#pragma once

#include "gpi/changes.h"
#include "gpi/fonts.h"
#include "gpi/space.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpi {

struct Space;

// One drawing call of a paint, with its colours resolved.
struct PaintCall {
    enum class Kind { Fill, Text };
    Kind kind { Kind::Fill };
    RECTL rect {};
    std::uint32_t fore { 0 }; // the text's colour
    std::uint32_t back { 0 }; // the fill's colour; the text's erase colour
    ULONG flags { 0 }; // WinDrawText's
    std::string text; // the text's bytes, as many as the call was given
    std::shared_ptr<Font const> font;

    bool same_but_text(PaintCall const& other) const;
    bool operator==(PaintCall const& other) const { return same_but_text(other) && text == other.text; }
};

// What a window's last paint drew, and over which surface, clip and font.
struct PaintMemo {
    bool valid { false };
    std::uint64_t surface { 0 }; // the surface's serial number
    std::uint64_t writes { 0 }; // the write count after the paint
    POINTL origin {};
    SIZEL size {};
    std::vector<RECTL> clip;
    std::string font;
    std::vector<PaintCall> calls;
};

// A space's replay, from create_space to its end.
struct ReplayState {
    enum class Mode {
        Off, // the space has no memo: calls draw at once
        Matching, // every call so far was the last paint's: nothing drawn yet
        Columns, // as Matching, but for the columns one changed line reaches, drawn again
        Drawing, // calls draw at once, and are noted for the next paint
    };
    Mode mode { Mode::Off };
    PaintMemo* memo { nullptr };
    // The memo's calls while the paint runs; in Matching and Columns, those up to matched are
    // this paint's (a changed line's call takes its place).
    std::vector<PaintCall> last;
    std::vector<PaintCall> calls; // this paint's, once it draws
    std::size_t matched { 0 }; // calls of last matched so far
    bool complete { true }; // every pixel written came from a noted call
    bool same_target { false }; // the memo's clip and font are the space's
    bool in_call { false }; // a noted call is being drawn
    Changes columns; // Columns: the spans drawn again, window coordinates, the text's rectangle tall
};

// Starts the space's replay against the window's memo (nullptr: no replay).
void begin_replay(Space& space, PaintMemo* memo);

// A drawing call of a visible space: drawn, noted or cut to the changed columns.
void make_call(Space& space, PaintCall const& call);

// The space's painter calls this before each write: a write that no noted call makes draws
// what was held back, and ends the replay's hope of leaving pixels alone.
void before_write(Space& space);

// Ends the replay (idempotent): what was held back and is not the last paint's is drawn.
void end_replay(Space& space);

// Drawing a call; columns cuts it to a part of the window. Defined beside the calls.
void draw_fill(Space& space, RECTL const& rect, std::uint32_t rgb);
void draw_text(Space& space, PaintCall const& call, RECTL const* columns);
void draw_text_spans(Space& space, PaintCall const& call, Changes const& spans);
// The spans of columns (window coordinates, the text's rectangle tall) where now draws
// differently from was, two text calls the same but for their text; none when it draws the
// same; false when its glyphs moved.
bool changed_text_columns(PaintCall const& was, PaintCall const& now, Changes& out);

}
