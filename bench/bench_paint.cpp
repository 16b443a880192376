// One refresh of a bar-like window on the headless screen: the window filled and its line
// drawn through WinBeginPaint, beside a child as the mail button is, then flushed. The line
// stays the same, changes in its clock's seconds, or changes so that its glyphs move. Each
// runs a fixed number of times, so that a count of instructions (valgrind --tool=callgrind
// --toggle-collect='*refresh_once*') divided by it is the cost of one refresh.
#include "pm/gpi.h"
#include "pm/win.h"
#include "testing/harness.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string g_line;

MRESULT BarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (msg != WM_PAINT)
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    RECTL rect {};
    WinQueryWindowRect(hwnd, &rect);
    WinFillRect(hps, &rect, CLR_PALEGRAY);
    rect.xRight -= 17;
    WinDrawText(hps, -1, g_line.c_str(), &rect, CLR_BLACK, CLR_PALEGRAY, DT_LEFT | DT_VCENTER);
    WinEndPaint(hps);
    return nullptr;
}

// The bar's line at a time of day given in seconds.
std::string line_at(int seconds, char const* memory = "4096.0")
{
    char text[160];
    std::snprintf(text, sizeof text,
        " 12/24/2026 %02d:%02d:%02d VMem: %sM  PMem: 1024.0M Swap: 0.0M UpTime: 1d 2h 3m C: 12345.6M  ",
        seconds / 3600 % 24, seconds / 60 % 60, seconds % 60, memory);
    return text;
}

class Bar {
public:
    Bar()
    {
        WinRegisterClass(m_hab, "bench.bar", BarWndProc, 0, 0);
        g_line = line_at(0);
        m_window = WinCreateWindow(
            HWND_DESKTOP, "bench.bar", "", WS_VISIBLE, 10, 10, 660, 16, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
        WinCreateWindow(m_window, WC_STATIC, "", WS_VISIBLE, 643, 3, 14, 10, m_window, HWND_TOP, 2, nullptr, nullptr);
        m_session.pump();
    }
    ~Bar() { WinDestroyMsgQueue(m_hmq); }

    // Not inlined, so that a profile can count it alone.
    [[gnu::noinline]] void refresh_once(std::string const& line)
    {
        g_line = line;
        RECTL text { 0, 0, 643, 16 };
        WinInvalidateRect(m_window, &text, FALSE);
        m_session.pump();
    }

private:
    headless::Session m_session;
    HAB m_hab { WinInitialize(0) };
    HMQ m_hmq { WinCreateMsgQueue(m_hab, 0) };
    HWND m_window { NULLHANDLE };
};

constexpr int refreshes = 200;

void BM_Paint_Unchanged(benchmark::State& state)
{
    Bar bar;
    std::string const line = line_at(45296);
    for (auto _ : state)
        bar.refresh_once(line);
}
BENCHMARK(BM_Paint_Unchanged)->Iterations(refreshes);

// Every refresh three seconds on: one or two of the clock's digits change.
void BM_Paint_SecondsTick(benchmark::State& state)
{
    Bar bar;
    std::vector<std::string> lines;
    for (int i = 0; i < refreshes; ++i)
        lines.push_back(line_at(45296 + 3 * i));
    bar.refresh_once(lines.back());
    std::size_t next = 0;
    for (auto _ : state)
        bar.refresh_once(lines[next++ % lines.size()]);
}
BENCHMARK(BM_Paint_SecondsTick)->Iterations(refreshes);

// The seconds and a figure further on change together: the columns from one to the other.
void BM_Paint_TwoFiguresChange(benchmark::State& state)
{
    Bar bar;
    std::vector<std::string> lines;
    for (int i = 0; i < refreshes; ++i)
        lines.push_back(line_at(45296 + 3 * i, i % 2 ? "4095.9" : "4096.0"));
    bar.refresh_once(lines.back());
    std::size_t next = 0;
    for (auto _ : state)
        bar.refresh_once(lines[next++ % lines.size()]);
}
BENCHMARK(BM_Paint_TwoFiguresChange)->Iterations(refreshes);

// A figure whose point moves: every glyph after it moves, and the whole line is drawn.
void BM_Paint_GlyphsMove(benchmark::State& state)
{
    Bar bar;
    std::string const lines[] = { line_at(45296, "4096.0"), line_at(45296, "409.60") };
    std::size_t next = 0;
    for (auto _ : state)
        bar.refresh_once(lines[next++ % 2]);
}
BENCHMARK(BM_Paint_GlyphsMove)->Iterations(refreshes);

}
