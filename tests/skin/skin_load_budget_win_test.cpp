// A skin load builds everything within one budget (64 MiB), through the engine as the programs
// use it: the pieces its caches cut and turn from a picture, the track bar's recolouring and the
// menu check image are charged as they are made, so a 1-bit picture of a few KB that would turn
// into hundreds of MB is refused with the reader's message. A load that fails, past the budget
// or with an allocation that fails anywhere in it, leaves the engine's previous skin whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "classlib/fileio.h"
#include "classlib/gui/forms.h"
#include "classlib/load_budget.h"
#include "skin/sk2_container.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_keys.h"
#include "skin/skin_temp.h"
#include "tests/skin/support/skin_file_bytes.h"
#include "tests/skin/support/skin_test_support.h"
#include "tests/support/tempdir.h"

namespace {

const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TSkinGuiEnvironment);

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The entries of our default skin, as its file holds them.
std::vector<TSkinEntryBytes> DefaultEntries() {
    const TSk2SkinData skin = LoadSk2SkinFile(SKIN_DEFAULT_FILE, "", NewSkinTempName());
    std::vector<TSkinEntryBytes> entries;
    for (const TSk2Bitmap& b : skin.Bitmaps) {
        TMemoryStream stream;
        WriteBmp(stream, b.Image);
        entries.push_back({b.Name, skBitmap, std::string(reinterpret_cast<const char*>(stream.Memory()),
                                                         static_cast<size_t>(stream.GetSize()))});
    }
    for (const TSk2Value& v : skin.Integers) {
        std::string value;
        PutBytes32(value, static_cast<uint32_t>(StrToInt(v.Value)));
        entries.push_back({v.Name, skInteger, value});
    }
    for (const TSk2Value& v : skin.Bytes) entries.push_back({v.Name, skByte, std::string(1, char(StrToInt(v.Value)))});
    return entries;
}

// The default skin with the picture of `key` replaced by a 1-bit square of `side` pixels.
std::string SkinWithSquare(TSkinBitmapKey key, int side) {
    std::vector<TSkinEntryBytes> entries = DefaultEntries();
    const std::string name = SkinKeyName(kgBitmap, key);
    bool replaced = false;
    for (TSkinEntryBytes& e : entries)
        if (e.Name == name) {
            e.Data = OneBitSquareBytes(side);
            replaced = true;
        }
    if (!replaced) entries.insert(entries.begin(), {name, skBitmap, OneBitSquareBytes(side)});
    return SkinFileBytes(ContainerBytes(entries));
}

// What shows that the engine holds one skin and not another.
struct TSkinState {
    explicit TSkinState(TlumSkinEngine* e)
        : Title(e->GetSkinBitmap(SKIN2_TITLEBAR1)), Line(e->GetTabRes()->GetBitmap(0)),
          Arrow(e->GetScrollBtnRes()->GetVertArrow(1)), Piece(e->GetProgressBarRes()->GetHorzPiece(1)),
          Caption(e->Metrics().CaptionHeight), Form(e->Metrics().FormColor), Brush(e->GetFormBrush()),
          Ready(e->GetReady()) {}
    bool operator==(const TSkinState& o) const {
        return Title == o.Title && Line == o.Line && Arrow == o.Arrow && Piece == o.Piece && Caption == o.Caption &&
               Form == o.Form && Brush == o.Brush && Ready == o.Ready;
    }
    TBitmap *Title, *Line, *Arrow, *Piece;
    int Caption;
    TColor Form;
    HBRUSH Brush;
    bool Ready;
};

// Makes the k-th charge of any load's budget fail as an allocation would, while it lives.
class TFailingCharge {
public:
    explicit TFailingCharge(int k) {
        TLoadBudget::SetChargeProbe([this, k](uint64_t) {
            if (FCalls++ == k) {
                Failed = true;
                throw std::bad_alloc();
            }
        });
    }
    ~TFailingCharge() { TLoadBudget::SetChargeProbe(nullptr); }
    bool Failed = false;

private:
    int FCalls = 0;
};

}  // namespace

TEST(SkinLoadBudget, PicturesTheLoadWorksOnAreChargedAsTheyAreWorked) {
    TSkinnedMainForm main(100, 100, 320, 240);
    TlumSkinEngine* engine = main.Engine;
    const std::vector<uint8_t> standard = Bytes(ReadWholeFile(SKIN_DEFAULT_FILE));
    std::vector<TWorkedPictureCase> cases = WorkedPictureCases();
    // the menu check image is a copy of the icon, given to its image list at 32 bits
    cases.push_back({"menu check icon 2048 x 2048", SKIN2_CHECKEDMENUICON, 2048, true});
    cases.push_back({"menu check icon 4096 x 4096", SKIN2_CHECKEDMENUICON, 4096, false});
    cases.push_back({"tab line 8192 x 8192", SKIN2_TABCONTROLLINE, 8192, false});
    for (const TWorkedPictureCase& c : cases) {
        SCOPED_TRACE(c.Label);
        engine->ReadSkinData(standard);
        const std::string file = SkinWithSquare(c.Key, c.Side);
        ASSERT_LT(file.size(), 40000u) << "a small skin file";
        const TSkinState before(engine);
        try {
            engine->ReadSkinData(Bytes(file));
            EXPECT_TRUE(c.Loads) << "loaded";
            EXPECT_EQ(engine->GetSkinBitmap(c.Key)->GetWidth(), c.Side);
        } catch (const Exception& e) {
            EXPECT_FALSE(c.Loads) << e.Message;
            EXPECT_EQ(e.Message, kSkinReadFailedMessage);
            EXPECT_TRUE(TSkinState(engine) == before) << "the previous skin was not kept whole";
        }
        EXPECT_EQ(SendMessageA(main.Form->GetHandle(), WM_SKIN_QUERY, 0, 0), 1);
    }
}

// Every charge of a load is made to fail in turn, as an allocation that fails would; each
// failure must be a clean refusal that leaves the skin in use as it was, from a file and from
// a program's stored bytes alike, until the load that fails nowhere switches the skin.
TEST(SkinLoadBudget, AnAllocationThatFailsAnywhereLeavesThePreviousSkinWhole) {
    TSkinnedMainForm main(100, 100, 320, 240);
    TlumSkinEngine* engine = main.Engine;
    const std::vector<uint8_t> standard = Bytes(ReadWholeFile(SKIN_DEFAULT_FILE));
    const std::string slate = ReadWholeFile(SKIN_SLATE_FILE);
    TempDir temp;
    WriteWholeFile(temp / "slate.lsk", slate);
    for (const bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "SkinFile" : "stored bytes");
        for (int k = 0;; ++k) {
            SCOPED_TRACE("charge " + std::to_string(k));
            ASSERT_LT(k, 100000) << "the load never ends";
            engine->ReadSkinData(standard);
            const TSkinState before(engine);
            bool failed;
            {
                TFailingCharge failing(k);
                try {
                    if (fromFile)
                        engine->SetSkinFile(temp / "slate.lsk");
                    else
                        engine->ReadSkinData(Bytes(slate));
                } catch (const Exception& e) {
                    EXPECT_EQ(e.Message, kSkinReadFailedMessage);
                } catch (...) {
                    ADD_FAILURE() << "a failure that is not the reader's Exception left the engine";
                }
                failed = failing.Failed;
            }
            EXPECT_EQ(SendMessageA(main.Form->GetHandle(), WM_SKIN_QUERY, 0, 0), 1);
            if (!failed) {   // no charge was left to fail: the new skin is in use
                EXPECT_FALSE(TSkinState(engine) == before);
                EXPECT_TRUE(engine->GetReady());
                break;
            }
            ASSERT_TRUE(TSkinState(engine) == before) << "the previous skin was not kept whole";
            if (fromFile) {
                EXPECT_EQ(engine->GetSkinFile(), "");
            }
        }
    }
}
