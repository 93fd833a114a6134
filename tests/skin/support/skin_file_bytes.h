#pragma once
// Skin files written byte by byte for the tests: bitmap files, containers of entries, and the
// "SK" archive around a container (one deflated member "SKINDATA.SK2", no comment).
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/little_endian.h"
#include "skin/sk2_container.h"
#include "skin/skin_keys.h"

inline void PutBytes16(std::string& s, uint32_t v) {
    uint8_t b[2];
    PutLE16(b, static_cast<uint16_t>(v));
    s.append(reinterpret_cast<char*>(b), 2);
}
inline void PutBytes32(std::string& s, uint32_t v) {
    uint8_t b[4];
    PutLE32(b, v);
    s.append(reinterpret_cast<char*>(b), 4);
}

// A bitmap file: header, info header, `colours` palette entries, then `data` (pixels or run-length codes).
inline std::string BmpBytes(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colours,
                            const std::string& data, const std::string& palette = std::string()) {
    std::string s = "BM";
    const uint32_t offset = 14 + 40 + colours * 4;
    PutBytes32(s, offset + static_cast<uint32_t>(data.size()));
    PutBytes32(s, 0);
    PutBytes32(s, offset);
    PutBytes32(s, 40);
    PutBytes32(s, static_cast<uint32_t>(width));
    PutBytes32(s, static_cast<uint32_t>(height));
    PutBytes16(s, 1);
    PutBytes16(s, bits);
    PutBytes32(s, compression);
    PutBytes32(s, static_cast<uint32_t>(data.size()));
    PutBytes32(s, 0);
    PutBytes32(s, 0);
    PutBytes32(s, colours);
    PutBytes32(s, 0);
    std::string table = palette;
    table.resize(colours * 4, '\0');
    return s + table + data;
}

// A 1-bit picture of side x side pixels, all of palette colour 0 (black) but every other row of
// colour 1 (white): a few bytes a row once deflated, 4 bytes a pixel once worked on.
inline std::string OneBitSquareBytes(int32_t side) {
    const uint32_t stride = (static_cast<uint32_t>(side) + 31) / 32 * 4;
    std::string rows;
    rows.reserve(size_t(stride) * side);
    for (int32_t y = 0; y < side; ++y) rows.append(stride, y % 2 ? '\xFF' : '\0');
    return BmpBytes(side, side, 1, 0, 2, rows, std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
}

struct TSkinEntryBytes {
    std::string Name;
    uint8_t Kind;
    std::string Data;
};

// Header, then each entry followed by its data; a terminator entry closes the chain.
inline std::string ContainerBytes(const std::vector<TSkinEntryBytes>& entries) {
    std::string s(12, '\0');
    PutBytes32(s, kSk2HeaderSize);
    PutBytes32(s, 0);
    PutBytes32(s, kSk2HeaderSize);
    for (const TSkinEntryBytes& e : entries) {
        const uint32_t data = static_cast<uint32_t>(s.size()) + kSk2EntrySize;
        std::string name = e.Name;
        name.resize(kSk2NameSize, '\0');
        s += name;
        s += static_cast<char>(e.Kind);
        PutBytes32(s, data);
        PutBytes32(s, static_cast<uint32_t>(e.Data.size()));
        PutBytes32(s, data + static_cast<uint32_t>(e.Data.size()));
        s += e.Data;
    }
    s.append(kSk2NameSize + 1 + 12, '\0');
    return s;
}

// A skin file: "SK", one deflated member "SKINDATA.SK2", no comment.
inline std::string SkinFileBytes(const std::string& container) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string packed(deflateBound(&z, container.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(container.data()));
    z.avail_in = static_cast<uInt>(container.size());
    z.next_out = reinterpret_cast<Bytef*>(&packed[0]);
    z.avail_out = static_cast<uInt>(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(container.data()), static_cast<uInt>(container.size()));
    const std::string name = "SKINDATA.SK2";
    auto fields = [&](std::string& s) {
        PutBytes16(s, 0);   // flags
        PutBytes16(s, 8);
        PutBytes16(s, 0);
        PutBytes16(s, 0);
        PutBytes32(s, crc);
        PutBytes32(s, static_cast<uint32_t>(packed.size()));
        PutBytes32(s, static_cast<uint32_t>(container.size()));
        PutBytes16(s, static_cast<uint32_t>(name.size()));
        PutBytes16(s, 0);
    };
    std::string s = "SK\3\4";
    PutBytes16(s, 20);
    fields(s);
    s += name + packed;
    const uint32_t directory = static_cast<uint32_t>(s.size());
    s += "PK\1\2";
    PutBytes16(s, 20);
    PutBytes16(s, 20);
    fields(s);
    PutBytes16(s, 0);   // comment length
    PutBytes16(s, 0);
    PutBytes16(s, 0);
    PutBytes32(s, 0);
    PutBytes32(s, 0);   // local header offset
    s += name;
    const uint32_t directorySize = static_cast<uint32_t>(s.size()) - directory;
    s += "PK\5\6";
    PutBytes16(s, 0);
    PutBytes16(s, 0);
    PutBytes16(s, 1);
    PutBytes16(s, 1);
    PutBytes32(s, directorySize);
    PutBytes32(s, directory);
    PutBytes16(s, 0);
    return s;
}

// 1-bit squares under keys whose pictures a load works on (the caches cut and turn them, the
// reader recolours the track bar), with whether a load stays within its 64 MiB budget: the same
// verdicts for the portable builders and for the engine.
struct TWorkedPictureCase {
    const char* Label;
    TSkinBitmapKey Key;
    int Side;
    bool Loads;
};
inline const std::vector<TWorkedPictureCase>& WorkedPictureCases() {
    static const std::vector<TWorkedPictureCase> cases = {
        // the tab cache keeps the line four ways: 56 bytes a pixel once worked on
        {"tab line 512 x 512", SKIN2_TABCONTROLLINE, 512, true},
        {"tab line 2048 x 2048", SKIN2_TABCONTROLLINE, 2048, false},
        {"tab control 2048 x 2048", SKIN2_TABCONTROL, 2048, false},
        {"scroll-bar up arrow 1024 x 1024", SKIN2_SCROLLBARUPBUTTON, 1024, true},
        {"scroll-bar up arrow 4096 x 4096", SKIN2_SCROLLBARUPBUTTON, 4096, false},
        {"scroll-bar thumb 4096 x 4096", SKIN2_SCROLLBAR, 4096, false},
        {"progress bar 1024 x 1024", SKIN2_PROGRESSBAR1, 1024, true},
        {"progress bar 4096 x 4096", SKIN2_PROGRESSBAR1, 4096, false},
        {"track bar 2048 x 2048", SKIN2_TRACKBAR, 2048, true},
        {"track bar 4096 x 4096", SKIN2_TRACKBAR, 4096, false},
    };
    return cases;
}
