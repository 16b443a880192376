// The help and version texts, and the usage line for a command line the bar does not take.
#include "shell/command_line.h"

#include "shell/version.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

static constexpr char Usage[] = "usage: orvel [--help | --version]\n";

static constexpr char Help[] = "\n"
                               "A small floating status bar for X11 and Wayland desktops: the date, the time, free\n"
                               "memory, swap, up time, free disk space and new mail in one line. Everything else is\n"
                               "set in its Settings notebook (right button on the bar, then Settings).\n"
                               "\n"
                               "  --help     show this help and exit\n"
                               "  --version  show the version and exit\n"
                               "\n"
                               "The settings live in orvel.cnf in the current directory the bar is started from:\n"
                               "read at start, written when the bar closes. Started from the desktop menu, the bar\n"
                               "starts in ${XDG_CONFIG_HOME:-~/.config}/orvel/ and keeps the file there.\n";

// A text the user asked for that does not arrive (a closed pipe, a full disk) is a failure.
static int Print(std::initializer_list<char const*> parts)
{
    for (char const* part : parts)
        std::fputs(part, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("orvel: cannot write to standard output\n", stderr);
        return 1;
    }
    return 0;
}

std::optional<int> AnswerCommandLine(int argc, char const* const* argv)
{
    if (argc <= 1)
        return std::nullopt;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        return Print({ Usage, Help });
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return Print({ "orvel ", szVersionMajor, ".", szVersionMinor, "\n" });
    std::fputs(Usage, stderr);
    return 2;
}
