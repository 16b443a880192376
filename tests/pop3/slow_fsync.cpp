// Loaded into the bar with LD_PRELOAD: every fsync first waits ORVEL_SLOW_FSYNC_MS, as on a
// busy disk, so that a test sees what a save at the end costs there.
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static Fsync const real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    char const* text = std::getenv("ORVEL_SLOW_FSYNC_MS");
    long const ms = text ? std::atol(text) : 0;
    timespec pause { ms / 1000, (ms % 1000) * 1000000L };
    nanosleep(&pause, nullptr);
    return real(fd);
}
