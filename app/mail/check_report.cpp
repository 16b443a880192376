// The last line written, shared by every check thread.
#include "mail/check_report.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex report_lock;
std::string last_line;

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
