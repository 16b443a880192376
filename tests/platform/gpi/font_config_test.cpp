// The configuration the window system loads matches fonts as fontconfig's own start-up does,
// and a configuration that cannot be loaded that way is left to fontconfig.
#include "gpi/font_config.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// FONTCONFIG_FILE for the life of one case.
class ConfigFile {
public:
    explicit ConfigFile(std::string const& path)
    {
        if (char const* old = std::getenv("FONTCONFIG_FILE"))
            m_old = old;
        setenv("FONTCONFIG_FILE", path.c_str(), 1);
    }
    ~ConfigFile()
    {
        if (m_old)
            setenv("FONTCONFIG_FILE", m_old->c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
    }
    ConfigFile(ConfigFile const&) = delete;
    ConfigFile& operator=(ConfigFile const&) = delete;

private:
    std::optional<std::string> m_old;
};

// What a request comes to: the font, its file and every rendering setting the rules gave it.
std::string match(FcConfig* config, char const* request)
{
    FcPattern* matched = gpi::match_font(config, FcNameParse(reinterpret_cast<FcChar8 const*>(request)));
    if (!matched)
        return "(no match)";
    for (char const* bulky : { FC_CHARSET, FC_LANG, FC_CAPABILITY }) // the font's, not the rules'
        FcPatternDel(matched, bulky);
    FcChar8* text = FcNameUnparse(matched);
    std::string const answer = text ? reinterpret_cast<char const*>(text) : "(unprintable)";
    FcStrFree(text);
    FcPatternDestroy(matched);
    return answer;
}

TEST(FontConfig, MatchesAsFontconfigsOwnStartUp)
{
    char const* const requests[] = {
        "WarpSans:weight=200:pixelsize=12",
        "DejaVu Serif:slant=100:size=10",
        "Helv:size=8",
        "monospace:bold",
        "sans-serif:size=9:dpi=120",
        "serif:lang=ja",
        "no such face at all:weight=80",
    };
    std::string const configs[] = {
        std::getenv("FONTCONFIG_FILE") ? std::getenv("FONTCONFIG_FILE") : "", // the tests' pinned set
        "/etc/fonts/fonts.conf", // the machine's, with its conf.d rules
    };
    for (std::string const& file : configs) {
        if (file.empty() || !std::filesystem::exists(file))
            continue;
        ConfigFile use(file);
        FcConfig* ours = gpi::load_font_config();
        FcConfig* theirs = FcInitLoadConfigAndFonts();
        ASSERT_NE(ours, nullptr) << file;
        ASSERT_NE(theirs, nullptr) << file;
        for (char const* request : requests)
            EXPECT_EQ(match(ours, request), match(theirs, request)) << file << ": " << request;
        FcConfigDestroy(ours);
        FcConfigDestroy(theirs);
    }
}

TEST(FontConfig, LeavesWhatItCannotLoadToFontconfig)
{
    TempDir dir;
    struct Case {
        char const* why;
        char const* text; // null: no file at all
    } const cases[] = {
        { "no file", nullptr },
        { "not XML", "<fontconfig><dir>/usr/share/fonts" },
        { "no cache directory", "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir></fontconfig>" },
    };
    for (Case const& c : cases) {
        std::string const path = dir.path() + "/fonts.conf";
        std::filesystem::remove(path);
        if (c.text)
            std::ofstream(path) << c.text;
        ConfigFile use(path);
        FcConfig* config = gpi::load_font_config();
        EXPECT_EQ(config, nullptr) << c.why;
        if (config)
            FcConfigDestroy(config);
    }
}

}
