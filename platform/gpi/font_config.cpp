#include "gpi/font_config.h"

#include <mutex>

namespace gpi {

static bool names_a_cache_directory(FcConfig* config)
{
    FcStrList* directories = FcConfigGetCacheDirs(config);
    if (!directories)
        return false;
    bool const any = FcStrListNext(directories) != nullptr;
    FcStrListDone(directories);
    return any;
}

FcConfig* load_font_config()
{
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    // A missing file is not reported here: fontconfig's own start-up, which takes over, reports it.
    if (FcConfigParseAndLoad(config, nullptr, FcFalse) && names_a_cache_directory(config) && FcConfigBuildFonts(config))
        return config;
    FcConfigDestroy(config);
    return nullptr;
}

void ensure_font_config()
{
    static std::once_flag s_loaded;
    std::call_once(s_loaded, [] {
        FcConfig* config = load_font_config();
        if (!config) {
            FcInit();
            return;
        }
        // Ours is kept: older fontconfigs take no reference of their own here.
        FcConfigSetCurrent(config);
    });
}

FcPattern* match_font(FcConfig* config, FcPattern* pattern)
{
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return matched;
}

}
