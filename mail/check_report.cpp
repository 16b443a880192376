// Descriptors counted in /proc/self/fd, and the failure line written once for each change.
#include "mail/check_report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <mutex>
#include <sys/resource.h>

namespace {

std::mutex admission_lock;
int running_checks = 0;

std::mutex report_lock;
std::string last_line;

}

long FreeDescriptors()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1L << 30;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return errno == EMFILE || errno == ENFILE ? 0 : 1L << 30;
    long const cap = static_cast<long>(limit.rlim_cur);
    long open = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        // A descriptor above the limit (the limit lowered after it was opened) takes no place.
        if (std::strtol(entry->d_name, nullptr, 10) < cap)
            ++open;
    }
    closedir(dir);
    return cap - (open - 1); // the directory's own descriptor is free again
}

CheckAdmission::CheckAdmission()
{
    std::lock_guard guard(admission_lock);
    m_admitted = FreeDescriptors() - running_checks >= SpareDescriptors;
    if (m_admitted)
        ++running_checks;
}

CheckAdmission::~CheckAdmission()
{
    if (!m_admitted)
        return;
    std::lock_guard guard(admission_lock);
    --running_checks;
}

std::string NotStartedLine()
{
    return "mail check not started: fewer than " + std::to_string(SpareDescriptors) + " descriptors free";
}

void ReportCheck(std::string const& line)
{
    std::lock_guard guard(report_lock);
    if (line == last_line)
        return;
    last_line = line;
    if (!line.empty())
        std::fprintf(stderr, "orvel: %s\n", line.c_str());
}
