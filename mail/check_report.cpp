// The running checks counted against the free descriptors, and the failure line written once
// for each change.
#include "mail/check_report.h"

#include "kernel/dos.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex admission_lock;
int running_checks = 0;

std::mutex report_lock;
std::string last_line;

}

CheckAdmission::CheckAdmission()
{
    std::lock_guard guard(admission_lock);
    ULONG cFree = 0;
    DosQueryFreeFileHandles(&cFree);
    // Each check already admitted raises the bar by one: with 2 running, SpareDescriptors + 2 must
    // be free. Test and increment share one lock, so two threads cannot both pass on the same
    // count.
    m_admitted = cFree >= static_cast<ULONG>(SpareDescriptors + running_checks);
    if (m_admitted)
        ++running_checks;
}

CheckAdmission::~CheckAdmission()
{
    // A refused check was never counted, so it must not lower the count.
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
    // An empty line is stored but not printed, so the same failure after it is written again.
    last_line = line;
    if (!line.empty())
        std::fprintf(stderr, "orvel: %s\n", line.c_str());
}
