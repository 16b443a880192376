// CONFIG.SYS of random contents through the SWAPPATH scan and the swap file's name built
// from it: the value always lies inside the scan's buffer and the name within its field.
#include "kernel/fake/fake_kernel.h"
#include "shell/globals.h"
#include "shell/orvel.h"
#include "status/probes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    kernel::FakeKernel kernel;
    kernel::FakeKernelScope scope { kernel };
    kernel.set_config_sys(std::string(reinterpret_cast<char const*>(data), size));
    char* value = ScanSystemConfig(NULLHANDLE, "SWAPPATH");
    if (value && std::strlen(value) >= 500)
        std::abort();
    BuildSwapFileName(value);
    if (strnlen(SwapPath2, sizeof SwapPath2) >= sizeof SwapPath2)
        std::abort();
    return 0;
}
