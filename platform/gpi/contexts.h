// Drawing contexts kept per surface: a space borrows its surface's context instead of making
// one, and gives it back as it found it. A context holds its surface, so a kept one is dropped
// once nothing else does (the window system destroyed or replaced the surface).
#pragma once

#include "gpi/space.h"

typedef struct _cairo cairo_t;

namespace gpi {

// A context over the target, its user space the window's PM coordinates (one unit per pixel,
// y up, origin at its lower left), clipped to the window and its visible parts. The surface's
// kept context with its state saved, or, while another space has that one, a new one.
cairo_t* borrow_context(Target const& target);

// Ends a borrow: what the space changed is undone, or its own context destroyed.
void give_back_context(cairo_t* cr);

}
