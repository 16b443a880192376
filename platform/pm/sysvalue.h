// The display's scale: its resolution over the 96 dpi the platform's own sizes are drawn
// for. The system values, the frame and the controls take their pixels from it.
#pragma once

#include "pm/types.h"

namespace pm {

// dpi / 96, never below 1: a screen of low resolution keeps the 96-dpi look.
double display_scale();
double scale_for_dpi(double dpi);

// A length of the 96-dpi look at a scale, to the nearest pixel (halves up); a length that
// was there stays at least a pixel.
LONG scaled(LONG pixels, double scale);
// The width of a line or stroke: whole pixels only, so that a line stays crisp at 1.5.
LONG stroke_width(double scale);

}
