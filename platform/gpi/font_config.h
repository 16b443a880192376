// fontconfig's configuration, loaded once before the first font is resolved, and matching under it.
#pragma once

#include <fontconfig/fontconfig.h>

namespace gpi {

// The configuration as fontconfig's own start-up loads it (the file FONTCONFIG_FILE names,
// or the default one, with what it includes, and the fonts of its directories), without
// the rule templates that start-up reads as well only to list them: nothing is matched
// against those, and parsing them is most of the work. Null where the file cannot be read
// or names no cache directory; fontconfig's own start-up answers those cases.
FcConfig* load_font_config();

// Once: the configuration above becomes fontconfig's current one, or fontconfig loads its own.
void ensure_font_config();

// The font a pattern comes to under a configuration (null: the current one), after its
// substitutions and fontconfig's defaults; null if none. The pattern is used up.
FcPattern* match_font(FcConfig* config, FcPattern* pattern);

}
