// Descriptors to spare: a check that would leave too few for the save and a box does not start.
#pragma once

#include <string>

// The descriptors a check leaves free under RLIMIT_NOFILE, for the save and a box.
inline constexpr int SpareDescriptors = 8;

// A check's place among the running ones: admitted when, counting one descriptor for each
// check already running, at least SpareDescriptors are free. Held for the check's length.
class CheckAdmission {
public:
    CheckAdmission();
    ~CheckAdmission();
    CheckAdmission(CheckAdmission const&) = delete;
    CheckAdmission& operator=(CheckAdmission const&) = delete;
    bool admitted() const { return m_admitted; }

private:
    bool m_admitted { false };
};

// The line of a check that did not start for want of descriptors.
std::string NotStartedLine();
