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

// The environment's LC_TIME locale, or "C" when that one is not installed. A reading once
// published is read without the lock: 0.16 k instructions a query with it, 0.03 k without.
std::optional<Country> HostKernel::country_info()
{
    if (auto const* country = m_country.load(std::memory_order_acquire))
        return *country;
    std::lock_guard guard(m_lock);
    if (auto const* country = m_country.load(std::memory_order_relaxed))
        return *country;
    std::optional<Country> country = host::country_for_locale("");
    if (!country)
        country = host::country_for_locale("C");
    m_countries.push_back(std::make_unique<std::optional<Country> const>(country));
    m_country.store(m_countries.back().get(), std::memory_order_release);
    return country;
}

void HostKernel::environment_changed()
{
    std::lock_guard guard(m_lock);
    m_country.store(nullptr, std::memory_order_release);
}

HostKernel& host_kernel()
{
    // Never destroyed: a thread may still ask for the time while the process exits.
    static auto* kernel = new HostKernel;
    return *kernel;
}

}
