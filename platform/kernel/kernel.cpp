// The switch between the host kernel and one a test installed.
#include "kernel/kernel.h"

#include "kernel/host/host_kernel.h"

#include <atomic>

namespace kernel {

static std::atomic<Kernel*> s_current { nullptr };

Kernel& current()
{
    Kernel* kernel = s_current.load(std::memory_order_acquire);
    return kernel ? *kernel : host_kernel();
}

void set_current(Kernel* kernel) { s_current.store(kernel, std::memory_order_release); }

}
