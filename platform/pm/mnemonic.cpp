/*
 * Both scans read left to right and take "~~" as one unit, so the text drawn and the letter found
 * agree: "~~~x" is drawn "~x" and answers 'x'.
 */
#include "pm/mnemonic.h"

#include <cctype>

namespace pm {

std::string strip_mnemonic(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size() && text[i + 1] != '~')
            continue;
        if (text[i] == '~' && i + 1 < text.size())
            ++i;
        // A lone tilde at the end of the text marks nothing and is kept.
        out += text[i];
    }
    return out;
}

char mnemonic_of(std::string_view text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '~')
            continue;
        if (text[i + 1] == '~') {
            ++i;
            continue;
        }
        return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

}
