// Loading and saving the settings record. The file holds the raw record and nothing else.
#include "shell/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "pm/win.h"
#include "shell/text.h"

SETTINGS myset;

void SetDefaultSettings(SETTINGS& s)
{
    std::memset(&s, 0, sizeof s);
    s.swp.cx = 300;
    s.swp.cy = 30;
    s.swp.x = 20;
    s.swp.y = 200;
    s.fHideFrameCtls = 1;
    s.chDrive = 'C';
    s.ulRefreshSecs = 3;
    s.ulUnits = 2;
    s.fFloatOnTop = 1;
    s.ulFgColor = 0x00FF00;
    s.ulBgColor = 0;
    s.fShowDate = 1;
    s.fShowTime = 1;
    s.fShowSeconds = 0;
    s.fShowVMem = 1;
    s.fShowPMem = 1;
    s.fShowSwap = 1;
    s.fShowDisk = 1;
    s.fAutoPosition = 1;
    s.fCheckMail = 0;
    s.fShowUptime = 1;
    s.fDateOnButton = 1;
    s.fPMemOnButton = 1;
    s.fShowBackground = 0;
    s.cxSnap = 10;
    s.cySnap = 5;
    s.ulPollMinutes = 3;
    s.usPopPort = 110;
    CopyText(s.szFont, "9.WarpSans Bold");
}

// One read of the whole record: a short file leaves zeros, a long one is read to 1176
// bytes, and nothing is validated. What can't be opened as a file gives the defaults.
void LoadSettings()
{
    std::memset(&myset, 0, sizeof myset);
    FILE* file = std::fopen(SettingsFileName, "rb");
    // Linux opens a directory for reading, but it is no settings file.
    struct stat st {};
    if (file && fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(file);
        file = nullptr;
    }
    if (!file) {
        SetDefaultSettings(myset);
        return;
    }
    std::size_t got = std::fread(&myset, 1, sizeof myset, file);
    (void)got;
    std::fclose(file);
}

// Writes the record to a new file beside the old one and renames it over "orvel.cnf", so
// a full disk or a crash during the write never destroys the settings already saved.
static bool ReplaceSettingsFile(SETTINGS const& settings)
{
    std::string temp = std::string(SettingsFileName) + ".XXXXXX";
    int fd = mkstemp(temp.data()); // created with read and write for the owner only
    if (fd < 0)
        return false;
    auto const* bytes = reinterpret_cast<char const*>(&settings);
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < sizeof settings) {
        ssize_t n = write(fd, bytes + done, sizeof settings - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<std::size_t>(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), SettingsFileName) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

void SaveSettings(HWND hwndFrame, HWND hwndOwner)
{
    WinQueryWindowPos(hwndFrame, &myset.swp);
    if (!ReplaceSettingsFile(myset))
        WinMessageBox(HWND_DESKTOP, hwndOwner, "couldn't open file for saving", "file error", 1, MB_OK | MB_ICONHAND);
}
