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
    if (m_meminfo_fd >= 0)
        close(m_meminfo_fd);
    if (m_mountinfo_fd >= 0)
        close(m_mountinfo_fd);
}

// The locale is looked up again only when the variables that choose it change.
static bool locale_key(char (&out)[512])
{
    auto value = [](char const* name) {
        char const* v = std::getenv(name);
        return v ? v : "";
    };
    int n = std::snprintf(out, sizeof out, "%s\n%s\n%s", value("LC_ALL"), value("LC_TIME"), value("LANG"));
    return n >= 0 && static_cast<std::size_t>(n) < sizeof out;
}

// The environment's LC_TIME locale, or "C" when that one is not installed.
std::optional<Country> HostKernel::country_info()
{
    std::lock_guard guard(m_lock);
    char key[512];
    bool cacheable = locale_key(key);
    if (cacheable && m_country_read && std::strcmp(key, m_country_key) == 0)
        return m_country;
    auto country = host::country_for_locale("");
    if (!country)
        country = host::country_for_locale("C");
    if (cacheable) {
        std::memcpy(m_country_key, key, sizeof key);
        m_country = country;
        m_country_read = true;
    }
    return country;
}

HostKernel& host_kernel()
{
    // Never destroyed: a thread may still ask for the time while the process exits.
    static auto* kernel = new HostKernel;
    return *kernel;
}

}
