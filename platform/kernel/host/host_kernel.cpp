// The host kernel's life and its country information.
#include "kernel/host/host_kernel.h"

#include <cstdlib>
#include <cstring>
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

// The environment's LC_TIME locale, or "C" when that one is not installed. It is looked up
// again only when the variables that choose it change.
std::optional<Country> HostKernel::country_info()
{
    std::lock_guard guard(m_lock);
    char const* names[3] = { "LC_ALL", "LC_TIME", "LANG" };
    char const* values[3];
    bool same = m_country_read;
    for (int i = 0; i < 3; ++i) {
        values[i] = std::getenv(names[i]);
        if (!values[i])
            values[i] = "";
        same = same && m_locale_key[i] == values[i];
    }
    if (same)
        return m_country;
    auto country = host::country_for_locale("");
    if (!country)
        country = host::country_for_locale("C");
    for (int i = 0; i < 3; ++i)
        m_locale_key[i] = values[i];
    m_country = country;
    m_country_read = true;
    return country;
}

HostKernel& host_kernel()
{
    // Never destroyed: a thread may still ask for the time while the process exits.
    static auto* kernel = new HostKernel;
    return *kernel;
}

}
