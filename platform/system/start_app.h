// The pieces of WinStartApp that tests look at on their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace apps {

// A parameter string split into arguments: blanks separate, double quotes group, and 2n
// backslashes before a quote give n backslashes (2n+1: n and a literal quote); any other
// backslash stands as it is, so OS/2 paths pass unharmed. Nothing is expanded.
std::vector<std::string> split_parameters(std::string_view text);

}
