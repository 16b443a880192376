// The bar, with the Settings command given from standard input, for bench/open_settings.sh:
// each line "open" posts the command to the running bar, then prints "command <us>", the
// wall-clock time in microseconds since the epoch taken just before the post.
#include "bar/bar.h"
#include "pm/win.h"
#include "resources/ids.h"
#include "shell/orvel.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

long long now_us()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The script sends a line only once the bar's window is on the screen, so hwndMain is set.
void read_commands()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line != "open")
            continue;
        long long at = now_us();
        WinPostMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        std::printf("command %lld\n", at);
        std::fflush(stdout);
    }
}

}

int main()
{
    std::thread(read_commands).detach();
    return OrvelMain();
}
