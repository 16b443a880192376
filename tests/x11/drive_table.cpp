// Prints the host kernel's drive table, one "X: TYPE MOUNT-POINT" a line, as the bar letters
// its drives.
#include "kernel/host/host_kernel.h"

#include <cstdio>

int main()
{
    auto drives = kernel::host_kernel().drives();
    for (std::size_t k = 0; k < drives.size(); ++k)
        std::printf(
            "%c: %s %s\n", static_cast<char>('C' + k), drives[k].fs_type.c_str(), drives[k].mount_point.c_str());
    return 0;
}
