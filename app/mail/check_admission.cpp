// The running checks counted against the free descriptors, under one lock, so that checks
// started together cannot all take the last ones.
#include "mail/check_admission.h"

#include "kernel/dos.h"

#include <mutex>

namespace {

std::mutex admission_lock;
int running_checks = 0;

}

CheckAdmission::CheckAdmission()
{
    std::lock_guard guard(admission_lock);
    ULONG cFree = 0;
    DosQueryFreeFileHandles(&cFree);
    m_admitted = cFree >= static_cast<ULONG>(SpareDescriptors + running_checks);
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
