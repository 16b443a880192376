// The command line is answered first: --help, --version and a mistaken argument never start
// the bar nor touch its settings file.
#include "shell/command_line.h"
#include "shell/orvel.h"

int main(int argc, char** argv)
{
    if (auto const answered = AnswerCommandLine(argc, argv))
        return *answered;
    return OrvelMain();
}
