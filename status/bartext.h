// The bar text: one line composed from the settings, the clock and the probes.
#pragma once

#include "pm/types.h"

inline constexpr int BarTextSize = 120;
extern CHAR szBar[BarTextSize]; // the composed text, always beginning with a blank
extern CHAR szOldBar[BarTextSize]; // snapshot taken before a recomposition a user action causes

// Rewrites szBar; switches the mail button's bitmap when the mail count changed.
void BarText();
