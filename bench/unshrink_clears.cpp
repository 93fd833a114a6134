// How long shrink (method 1) takes over partial clears, the shapes where a clear's cost shows:
//   - back-to-back clears: one byte, then nothing but partial clears (256, 2), 1 MiB of them;
//   - clears of a full table that free nothing: a chain of codes fills the table, its last
//     code becomes its own prefix (the code a clear just freed is defined with the old code,
//     itself), and then 1 MiB of partial clears follows.
// Each is decoded in memory (no file written) by the engine's Unshrink. Prints, per shape, the
// best wall time of the runs, the bytes decoded and their CRC-32 (the same CRC before and
// after a change to the decoder shows the same bytes).
//
// usage: unshrink_clears [--runs N] [--mib N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zipextract/legacy_decoders.h"

namespace {

constexpr uint32_t kControl = 256;

// Codes packed from the low end of each byte, as shrink reads them.
class TCodeWriter {
public:
    void Put(uint32_t code) {
        FAcc |= static_cast<uint64_t>(code) << FBits;
        FBits += FSize;
        while (FBits >= 8) {
            Data += static_cast<char>(FAcc & 0xFF);
            FAcc >>= 8;
            FBits -= 8;
        }
    }
    // Widens the codes until Code fits.
    void Fit(uint32_t code) {
        while (code >= (1u << FSize)) {
            Put(kControl);
            Put(1);
            ++FSize;
        }
    }
    void Clear() {
        Put(kControl);
        Put(2);
    }
    std::string Data;

private:
    uint64_t FAcc = 0;
    int FBits = 0;
    int FSize = 9;
};

std::string BackToBackClears(size_t bytes) {
    TCodeWriter w;
    w.Put('a');
    while (w.Data.size() < bytes) w.Clear();
    return w.Data;
}

std::string ClearsOfAFullTable(size_t bytes) {
    TCodeWriter w;
    w.Put('a');
    // Each code read is the free one being defined: 257 = "aa", 258 = 257 + "a", ... a chain
    // that fills the table up to 8191.
    for (uint32_t code = 257; code < 8192; ++code) {
        w.Fit(code);
        w.Put(code);
    }
    // The clear frees the chain's end, 8191, the last code read; the next code then defines
    // 8191 with that old code, itself, as its prefix: no code is left that no other code
    // builds on, and no clear after it frees anything.
    w.Clear();
    w.Put('b');
    while (w.Data.size() < bytes) w.Clear();
    return w.Data;
}

struct TResult {
    double Seconds = 1e300;
    int64_t Bytes = 0;
    uint32_t Crc = 0;
};

TResult Decode(const std::string& packed, int runs) {
    TResult r;
    for (int i = 0; i < runs; ++i) {
        TMemoryStream source;
        source.WriteBuffer(packed.data(), static_cast<int32_t>(packed.size()));
        source.SetPosition(0);
        TEntryInput input;
        input.StartEntry(&source, static_cast<int64_t>(packed.size()), {}, {}, {});
        TEntryOutput output;
        output.StartEntry(nullptr, INT64_MAX, {}, {});
        TBitInput bits(input);
        const auto start = std::chrono::steady_clock::now();
        Unshrink(bits, output);
        const auto took = std::chrono::steady_clock::now() - start;
        r.Seconds = std::min(r.Seconds, std::chrono::duration<double>(took).count());
        r.Bytes = output.Written();
        r.Crc = output.Crc();
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    size_t mib = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--mib") == 0) mib = static_cast<size_t>(std::max(1, std::atoi(argv[i + 1])));
    }
    const struct {
        const char* Name;
        std::string Packed;
    } shapes[] = {{"back-to-back clears", BackToBackClears(mib << 20)},
                  {"clears of a full table that free nothing", ClearsOfAFullTable(mib << 20)}};
    for (const auto& s : shapes) {
        const TResult r = Decode(s.Packed, runs);
        std::printf("%-42s %8zu bytes packed: %9.3f s, %lld bytes out, CRC %08X\n", s.Name, s.Packed.size(),
                    r.Seconds, static_cast<long long>(r.Bytes), r.Crc);
    }
    return 0;
}
