// The host kernel's life and its country information.
#include "kernel/host/host_kernel.h"

#include <unistd.h>

namespace kernel {

HostKernel::HostKernel(HostOptions options)
    : m_root(std::move(options.root))
    , m_working_directory(std::move(options.working_directory))
{
    while (!m_root.empty() && m_root.back() == '/')
        m_root.pop_back();
}

HostKernel::~HostKernel()
{
    wait_for_queries();
    if (m_meminfo_fd >= 0)
        close(m_meminfo_fd);
    if (m_mountinfo_fd >= 0)
        close(m_mountinfo_fd);
}

// The environment's LC_TIME locale, or "C" when that one is not installed.
std::optional<Country> HostKernel::country_info()
{
    std::lock_guard guard(m_lock);
    if (m_country_read)
        return m_country;
    m_country = host::country_for_locale("");
    if (!m_country)
        m_country = host::country_for_locale("C");
    m_country_read = true;
    return m_country;
}

void HostKernel::environment_changed()
{
    std::lock_guard guard(m_lock);
    m_country_read = false;
}

HostKernel& host_kernel()
{
    // Never destroyed: a thread may still ask for the time while the process exits.
    static auto* kernel = new HostKernel;
    return *kernel;
}

}
