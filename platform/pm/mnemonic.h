// A text's mnemonic: '~' marks the letter after it ("~Close"), "~~" is a tilde.
#pragma once

#include <string>
#include <string_view>

namespace pm {

// The text as drawn: tildes that mark a mnemonic are dropped ("~~" stays one tilde).
std::string strip_mnemonic(std::string_view text);
// The letter a tilde marks, lower-cased, or 0.
char mnemonic_of(std::string_view text);

}
