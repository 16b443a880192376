// The command line: the bar takes no arguments, but answers --help and --version, and
// refuses anything else before it opens a display or reads its settings.
#pragma once

#include <optional>

// The exit status when the command line has been answered (0 for --help or --version, 1
// when that text could not be written, 2 for any other argument); nothing when there are
// no arguments and the bar is to start.
std::optional<int> AnswerCommandLine(int argc, char const* const* argv);
