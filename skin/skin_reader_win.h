// The skin file reader with its bitmaps as TBitmap, and TlumSkinReader, which answers the
// engine's lookups by key index.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "classlib/gui/bitmap.h"
#include "skin/sk2_container.h"
#include "skin/skin_keys.h"

class Tsk2SkinFileReader : public TObject {
public:
    // Reads the skin file; raises Exception("Wrong password!" / "Failed to read skin file!").
    Tsk2SkinFileReader(const AnsiString& fileName, const AnsiString& password);
    // The same from a whole skin file in memory.
    Tsk2SkinFileReader(const std::vector<uint8_t>& skinFile, const AnsiString& password);
    ~Tsk2SkinFileReader() override;
    const char* ClassName() const override { return "Tsk2SkinFileReader"; }

    // The reader's own bitmap, or nullptr.
    TBitmap* GetBitmap(const AnsiString& name) const;
    int32_t GetInteger(const AnsiString& name) const { return FData.GetInteger(name); }
    int32_t GetBool(const AnsiString& name) const { return FData.GetByte(name); }
    // Every bitmap becomes transparent-capable with this fixed colour.
    void SetTransparentColor(TColor color);
    int BitmapCount() const { return static_cast<int>(FBitmaps.size()); }
    // The load's budget: what the container took, and what is left for everything built from
    // this skin's pictures (the track bar's recolouring, the engine's caches).
    TLoadBudget& Budget() { return FData.Budget; }

private:
    explicit Tsk2SkinFileReader(TSk2SkinData data);
    TSk2SkinData FData;   // names and values; the pictures live in FBitmaps
    std::vector<std::unique_ptr<TBitmap>> FBitmaps;
};

class TlumSkinReader : public TObject {
public:
    TlumSkinReader(const AnsiString& fileName, const AnsiString& password);
    const char* ClassName() const override { return "TlumSkinReader"; }

    // Loads a skin file (a missing one leaves no skin, not an error), then fires OnLoad. A load
    // that fails, in the file reader or in OnLoad (which builds from the new skin), leaves the
    // skin that was loaded before, or none, as it was: its exception reaches the caller, and
    // any failure that is not an Exception (an allocation that failed) as "Failed to read skin
    // file!"; OnLoad is not fired again for the skin kept.
    void LoadSkin(const AnsiString& fileName, const AnsiString& password);
    // Loads a whole skin file held in memory, with the same rules and events.
    void LoadSkinData(const std::vector<uint8_t>& skinFile, const AnsiString& password);
    bool GetLoaded() const { return FLoaded; }
    // Called by an OnLoad handler once what it built from the new skin is in place: a failure
    // after this no longer brings the previous skin back.
    void CommitLoad() { FCommitted = true; }
    Tsk2SkinFileReader* GetFileReader() const { return FFileReader.get(); }

    // Lookups by group-relative index (masked with 0x7F); missing: nullptr, -1, -1, false.
    TBitmap* GetSkinBitmap(uint8_t index) const;
    TColor GetSkinColor(uint8_t index) const;
    int32_t GetSkinPosition(uint8_t index) const;
    bool GetSkinBool(uint8_t index) const;

    std::function<void(TObject*)> OnLoad;

private:
    // Replaces the skin with what `open` reads (nullptr: no skin) and fires OnLoad; on failure
    // puts the previous skin back.
    void Replace(const std::function<std::unique_ptr<Tsk2SkinFileReader>()>& open);
    void Adopt(Tsk2SkinFileReader& reader);
    std::unique_ptr<Tsk2SkinFileReader> FFileReader;
    bool FLoaded = false;
    bool FCommitted = false;
};
