// A settings record of random bytes, with random answers from the kernel, through the
// whole program on the headless screen: start-up, refreshes, a double click on the bar, the
// settings notebook opened and applied, and the close that saves. Nothing may crash, the bar
// text always fits its buffer, and every step must be reached.
#include "bar/bar.h"
#include "kernel/fake/fake_kernel.h"
#include "mail/mail.h"
#include "pm/win.h"
#include "resources/ids.h"
#include "shell/globals.h"
#include "shell/orvel.h"
#include "shell/settings.h"
#include "status/bartext.h"
#include "testing/harness.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Reads the input after the record as a stream of values; past its end every value is 0.
class Bytes {
public:
    Bytes(std::uint8_t const* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint64_t next(int bytes)
    {
        std::uint64_t value = 0;
        for (int n = 0; n < bytes; ++n)
            value = value << 8 | (m_at < m_size ? m_data[m_at++] : 0);
        return value;
    }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_at { 0 };
};

void check_bar_text()
{
    if (strnlen(szBar, sizeof szBar) >= sizeof szBar || strnlen(szOldBar, sizeof szOldBar) >= sizeof szOldBar)
        std::abort();
}

void reset_program()
{
    hwndMain = hwndButton = hwndMenu = NULLHANDLE;
    xWidth = 0;
    ulTextLen = ulNewTextLen = 0;
    idTimer1 = idTimer2 = idTimer3 = 0;
    szBar[0] = szOldBar[0] = '\0';
    lMessages = -2;
    lOldMessages = -2;
    std::memset(&myset, 0, sizeof myset);
}

void fill_kernel(kernel::FakeKernel& kernel, Bytes& in)
{
    using Drive = kernel::FakeKernel::Drive;
    std::uint64_t present = in.next(4);
    for (int n = 0; n < 26; ++n) {
        if (!(present >> n & 1)) {
            kernel.drive_table[n] = Drive {};
            continue;
        }
        switch (in.next(1) % 4) {
        case 0:
            kernel.drive_table[n] = Drive::disk("EXT4", in.next(8), in.next(4));
            break;
        case 1:
            kernel.drive_table[n] = Drive::cdrom();
            break;
        case 2:
            kernel.drive_table[n] = Drive::no_medium();
            break;
        default:
            kernel.drive_table[n] = Drive::network("NFS", in.next(8));
            break;
        }
    }
    kernel.available_memory = in.next(8);
    kernel.physical_memory = in.next(1) & 1 ? std::optional<std::uint64_t>(in.next(8)) : std::nullopt;
    kernel.current_drive = static_cast<ULONG>(in.next(1) % 28);
    if (in.next(1) & 1)
        kernel.set_country(static_cast<kernel::DateOrder>(in.next(1) % 4), static_cast<char>(in.next(1)),
            static_cast<UCHAR>(in.next(1) % 3));
    kernel.set_config_sys("SWAPPATH=C:\\OS2\\SYSTEM 2048 4096\r\n");
    kernel.set_file_size("C:\\OS2\\SYSTEM\\SWAPPER.DAT", in.next(8));
}

}

// A loopback port that is bound but never listens, so a connection to it is refused at once.
USHORT refusing_port()
{
    static USHORT s_port = [] {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &len) != 0)
            std::abort();
        return static_cast<USHORT>(ntohs(address.sin_port)); // the socket stays open, holding the port
    }();
    return s_port;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char templ[] = "/tmp/orvel-fuzz-XXXXXX";
    if (!mkdtemp(templ) || chdir(templ) != 0)
        std::abort();
    setenv("TZ", "UTC", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size < sizeof(SETTINGS))
        return 0;
    // No mailbox checks: each is a real thread with a real socket (fuzz_pop3 covers their
    // dialogue); a polling interval of 0 would start one every 32 ms of the advanced clock,
    // slowing each run and growing the fuzzer's memory with every thread. Should one start
    // all the same, it stays on this machine: the server is a loopback port that refuses.
    SETTINGS record;
    std::memcpy(&record, data, sizeof record);
    record.fCheckMail = 0;
    std::strcpy(record.szPopServer, "127.0.0.1");
    record.usPopPort = refusing_port();
    std::ofstream(SettingsFileName, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<char const*>(&record), sizeof record);
    Bytes in(data + sizeof(SETTINGS), size - sizeof(SETTINGS));

    kernel::FakeKernel kernel;
    kernel::FakeKernelScope scope { kernel };
    fill_kernel(kernel, in);
    headless::Session session;
    session.clock().set_wall_time(static_cast<std::time_t>(in.next(5)));
    session.clock().set_boot_ms(in.next(6));
    reset_program();

    std::vector<std::function<void()>> steps;
    for (int n = 0; n < 3; ++n) {
        std::uint64_t ms = in.next(2); // up to a minute and five seconds: a change of the clock's minute
        steps.push_back([&session, ms] {
            check_bar_text();
            session.advance(ms);
        });
    }
    steps.push_back([&session] {
        check_bar_text();
        if (hwndMain)
            session.double_click(headless::Where(hwndMain, POINTL { 4, 4 }));
    });
    steps.push_back([] {
        check_bar_text();
        if (hwndMain)
            WinPostMsg(hwndMain, WM_COMMAND, MPFROMSHORT(IDM_SETTINGS), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    });
    steps.push_back([] {
        check_bar_text();
        // Apply, inside the notebook's own loop.
        if (HWND dialog = WinWindowFromID(HWND_DESKTOP, 300))
            WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(111), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    });
    steps.push_back([] { check_bar_text(); });
    std::size_t ran = 0;
    for (auto& step : steps)
        step = [&ran, step] {
            ++ran;
            step();
        };
    std::size_t const count = steps.size();
    session.run_script(std::move(steps), OrvelMain);
    if (ran != count)
        std::abort(); // the loop stopped reaching its idle point: a stuck window thread
    unlink(SettingsFileName);
    return 0;
}
