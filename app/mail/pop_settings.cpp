// The lock between Apply's writes of the four POP3 fields and a check's copy of them.
#include "mail/pop_settings.h"

#include "shell/settings.h"

#include <cstring>
#include <mutex>

namespace {

std::mutex pop_lock;

// Copies a field into one of the same size; the source need not be terminated.
template <std::size_t N> void CopyField(char (&dest)[N], char const (&src)[N])
{
    std::size_t const n = strnlen(src, N - 1);
    std::memmove(dest, src, n);
    dest[n] = '\0';
}

}

PopSettings PopSettingsSnapshot()
{
    PopSettings pop {};
    std::lock_guard guard(pop_lock);
    CopyField(pop.szPopServer, myset.szPopServer);
    pop.usPopPort = myset.usPopPort;
    CopyField(pop.szPopUser, myset.szPopUser);
    CopyField(pop.szPopPassword, myset.szPopPassword);
    return pop;
}

void StorePopSettings(PopSettings const& pop)
{
    std::lock_guard guard(pop_lock);
    CopyField(myset.szPopServer, pop.szPopServer);
    myset.usPopPort = pop.usPopPort;
    CopyField(myset.szPopUser, pop.szPopUser);
    CopyField(myset.szPopPassword, pop.szPopPassword);
}
