// The cost of a skin load as the engine makes it (the reader, then its three caches), and of a
// skinned window's region from a caption mask: a measurement, not a test. bench/run_skin_bench.sh
// runs it under Wine on both builds, with /usr/bin/time around it for the memory.
//   skin_load_cost load FILE.lsk                             "loaded" or "refused: REASON"
//   skin_load_cost region WIDTH HEIGHT checkerboard|solid    a hidden window's region from the mask
// Each prints its outcome, the seconds it took and the process's peak working set on one line
// (the 32-bit Wine runs the program in a process /usr/bin/time does not see); exit 0 whatever
// the outcome.
#include <windows.h>
#include <psapi.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "classlib/sysutils.h"
#include "skin/skin_bitmap_win.h"
#include "skin/skin_reader_win.h"
#include "skin/skin_res_win.h"
#include "skin/skin_utils_win.h"

namespace {

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Load(const std::string& file) {
    TlumSkinReader reader("", "");
    TlumSkinScrollBtnRes scroll;
    TlumSkinProgressBarRes progress;
    TlumSkinTabRes tabs;
    reader.OnLoad = [&](TObject*) {
        scroll.SetReader(&reader);
        progress.SetReader(&reader);
        tabs.SetReader(&reader);
    };
    try {
        reader.LoadSkin(file, "");
        return reader.GetLoaded() ? "loaded" : "no skin";
    } catch (const std::exception& e) {
        return std::string("refused: ") + e.what();
    }
}

std::string Region(int width, int height, bool checkerboard) {
    constexpr uint32_t kKey = 0xFF00FF;
    TSkinPixels mask(width, height, 0x336699);
    if (checkerboard)
        for (int y = 0; y < height; ++y)
            for (int x = (y + 1) % 2; x < width; x += 2) mask.At(x, y) = kKey;
    TBitmap caption;
    AssignPixels(&caption, mask);
    HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, width, height + 10, nullptr, nullptr, nullptr, nullptr);
    const bool set = BuildWindowRegion(window, &caption, nullptr, true, false, -1, -1, -1, -1,
                                       static_cast<TColor>(kKey), height + 10, width);
    DestroyWindow(window);
    return set ? "region set" : "no region";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    const auto start = std::chrono::steady_clock::now();
    std::string outcome;
    if (command == "load" && argc == 3) {
        outcome = Load(argv[2]);
    } else if (command == "region" && argc == 5) {
        outcome = Region(std::atoi(argv[2]), std::atoi(argv[3]), std::string(argv[4]) == "checkerboard");
    } else {
        std::fprintf(stderr, "usage: skin_load_cost load FILE.lsk | region WIDTH HEIGHT checkerboard|solid\n");
        return 2;
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    const double peak = GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory)
                            ? static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0)
                            : 0.0;
    std::printf("%s in %.2f s, peak %.0f MB\n", outcome.c_str(), Since(start), peak);
    return 0;
}
