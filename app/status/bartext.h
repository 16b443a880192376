// The bar text: one line composed from the settings, the clock and the probes.
#pragma once

#include "pm/types.h"

// The longest text, every item on with 20-digit counts in whole bytes (a damaged unit
// setting), the up time of a 64-bit millisecond count and a ten-digit mail count, is 180
// characters.
inline constexpr int BarTextSize = 184;
extern CHAR szBar[BarTextSize]; // the composed text, always beginning with a blank
extern CHAR szOldBar[BarTextSize]; // snapshot taken before a recomposition a user action causes

// Rewrites szBar; switches the mail button's bitmap when the mail count changed.
void BarText();
