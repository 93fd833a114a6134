// A skin file's cost follows its bytes: many entries naming one picture or text, tiny
// run-length pictures that stand for megabytes, and small 1-bit pictures that a load works on
// at 4 bytes a pixel, stop at the load's budget with the reader's own message, read from disk
// and from memory alike.
#include <gtest/gtest.h>

#include <cstring>

#include "classlib/fileio.h"
#include "skin/sk2_container.h"
#include "skin/skin_cache_parts.h"
#include "tests/skin/support/skin_file_bytes.h"
#include "tests/support/tempdir.h"

namespace {

// 512 x 512 at 32 bits: 1 MiB of pixels, a few KB once deflated.
std::string LargePlain() { return BmpBytes(512, 512, 32, 0, 0, std::string(512u * 4u * 512u, '\0')); }
// 2048 x 2048 run-length picture of 60 bytes, only "end of bitmap": 4 MiB of pixels.
std::string TinyRle() { return BmpBytes(2048, 2048, 8, 1, 1, std::string("\0\1", 2)); }
// 1 x 1 at 24 bits, followed by padding that its entry's data range also covers.
std::string SmallInLargeRange() { return BmpBytes(1, 1, 24, 0, 0, std::string(4, '\0')) + std::string(1u << 20, '\0'); }

// A container whose `count` entries of `kind` all name the one data range `data`.
std::string SharedContainer(uint8_t kind, int count, const std::string& data) {
    std::string s(12, '\0');
    PutBytes32(s, kSk2HeaderSize);
    PutBytes32(s, 0);
    PutBytes32(s, kSk2HeaderSize);
    const uint32_t dataOffset = kSk2HeaderSize + kSk2EntrySize * static_cast<uint32_t>(count + 1);
    for (int i = 0; i <= count; ++i) {
        std::string name = i < count ? "ENTRY" + std::to_string(i) : std::string();
        name.resize(kSk2NameSize, '\0');
        s += name;
        s += static_cast<char>(kind);
        PutBytes32(s, i < count ? dataOffset : 0);
        PutBytes32(s, i < count ? static_cast<uint32_t>(data.size()) : 0);
        PutBytes32(s, i < count ? kSk2HeaderSize + kSk2EntrySize * static_cast<uint32_t>(i + 1) : 0);
    }
    return s + data;
}

size_t Items(const TSk2SkinData& skin) { return skin.Bitmaps.size() + skin.Texts.size(); }

}  // namespace

TEST(SkinFileBudget, EntriesSharingOneRangeOrTinyPicturesStopAtTheBudget) {
    const std::string plain = LargePlain(), rle = TinyRle(), padded = SmallInLargeRange();
    const std::string text(1u << 20, 'x');
    struct Case {
        const char* Label;
        uint8_t Kind;
        const std::string& Data;
        int Count;
        bool Loads;
    } cases[] = {
        // 1 MiB decoded per entry: 63 fit in 64 MiB, the 64th passes it.
        {"plain picture x63", skBitmap, plain, 63, true},
        {"plain picture x64", skBitmap, plain, 64, false},
        {"plain picture x640", skBitmap, plain, 640, false},
        // 60 bytes of data, 4 MiB decoded: the decoded budget stops it, not the data read.
        {"run-length picture x15", skBitmap, rle, 15, true},
        {"run-length picture x17", skBitmap, rle, 17, false},
        // a 1 x 1 picture in a 1 MiB range: the data read stops it, not what it decodes to.
        {"small picture in a large range x63", skBitmap, padded, 63, true},
        {"small picture in a large range x64", skBitmap, padded, 64, false},
        {"text x63", skText, text, 63, true},
        {"text x64", skText, text, 64, false},
    };
    TempDir temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string container = SharedContainer(c.Kind, c.Count, c.Data);
        const std::string file = SkinFileBytes(container);
        ASSERT_LT(file.size(), 64u * 1024u) << "a small file";
        WriteWholeFile(temp / "skin.lsk", file);
        // From disk, as a skin file is read, and from memory, as a skin stored in a program is.
        for (int route = 0; route < 2; ++route) {
            SCOPED_TRACE(route == 0 ? "from disk" : "from memory");
            try {
                TSk2SkinData skin = route == 0 ? LoadSk2SkinFile(temp / "skin.lsk", "", temp / "container")
                                               : LoadSk2SkinData(reinterpret_cast<const uint8_t*>(file.data()),
                                                                 file.size(), "");
                EXPECT_TRUE(c.Loads) << "loaded";
                EXPECT_EQ(Items(skin), static_cast<size_t>(c.Count));
            } catch (const Exception& e) {
                EXPECT_FALSE(c.Loads) << e.Message;
                EXPECT_EQ(e.Message, kSkinReadFailedMessage);
            }
            EXPECT_FALSE(FileExists(temp / "container")) << "container left behind";
        }
    }
}

// What a load builds from the container's pictures (the caches' pieces and turns, the track
// bar's recolouring) is charged to the container's own budget: a 1-bit picture that is a few
// KB in the file stops at the budget once worked on at 4 bytes a pixel and turned.
TEST(SkinFileBudget, WhatTheLoadBuildsFromAPictureIsChargedToTheSameBudget) {
    std::string transparent, form;
    PutBytes32(transparent, 0xFF00FF);
    PutBytes32(form, 0xC0C0C0);
    std::vector<TWorkedPictureCase> cases = WorkedPictureCases();
    // no part of a load works on a title bar's pixels
    cases.push_back({"title bar 4096 x 4096", SKIN2_TITLEBAR2, 4096, true});
    for (const TWorkedPictureCase& c : cases) {
        SCOPED_TRACE(c.Label);
        const std::string container = ContainerBytes({{"SKIN2_TRANSCOLOR", skInteger, transparent},
                                                      {"SKIN2_FORMCOLOR", skInteger, form},
                                                      {SkinKeyName(kgBitmap, c.Key), skBitmap, OneBitSquareBytes(c.Side)}});
        ASSERT_LT(SkinFileBytes(container).size(), 8000u) << "a small skin file";
        TSk2SkinData skin = ParseSk2Container(reinterpret_cast<const uint8_t*>(container.data()), container.size());
        try {
            const TSkinLoadParts parts = BuildSkinLoadParts(skin);
            EXPECT_TRUE(c.Loads) << "built";
            if (c.Key == SKIN2_TABCONTROLLINE) {
                EXPECT_EQ(parts.Tabs.Pictures[1].Height, c.Side);
            }
        } catch (const Exception& e) {
            EXPECT_FALSE(c.Loads) << e.Message;
            EXPECT_EQ(e.Message, kSkinReadFailedMessage);
        }
    }
}
