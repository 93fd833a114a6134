/*
 * Loads a skin, from a file or from bytes in memory, into named values and TBitmap pictures, and
 * lets TlumSkinReader swap the current skin for a new one. Replace keeps the old reader until the
 * new one, its track-bar recolouring and the OnLoad handler have all succeeded, or until the
 * handler calls CommitLoad; a failure before that puts the old reader and loaded flag back.
 * Lookups map a key index to its name and ask the current reader.
 */
#include "skin/skin_reader_win.h"

#include "classlib/fileio.h"
#include "skin/skin_bitmap_win.h"
#include "skin/skin_cache_parts.h"
#include "skin/skin_temp.h"

Tsk2SkinFileReader::Tsk2SkinFileReader(const AnsiString& fileName, const AnsiString& password)
    : Tsk2SkinFileReader(LoadSk2SkinFile(fileName, password, NewSkinTempName())) {}

Tsk2SkinFileReader::Tsk2SkinFileReader(const std::vector<uint8_t>& skinFile, const AnsiString& password)
    : Tsk2SkinFileReader(LoadSk2SkinData(skinFile.data(), skinFile.size(), password)) {}

Tsk2SkinFileReader::Tsk2SkinFileReader(TSk2SkinData data) : FData(std::move(data)) {
    try {
        for (TSk2Bitmap& entry : FData.Bitmaps) {
            TMemoryStream stream;
            // Each picture goes through a BMP in memory, so TBitmap loads it as it would a file;
            // FBitmaps[i] stays paired with FData.Bitmaps[i], which GetBitmap relies on.
            WriteBmp(stream, entry.Image);
            stream.SetPosition(0);
            auto bitmap = std::make_unique<TBitmap>();
            bitmap->LoadFromStream(&stream);
            FBitmaps.push_back(std::move(bitmap));
            entry.Image = TBmpImage();   // the TBitmap holds the picture from here on
        }
    } catch (const std::exception&) {
        // Any standard failure while converting becomes the skin-read Exception.
        throw Exception(kSkinReadFailedMessage);
    }
}

Tsk2SkinFileReader::~Tsk2SkinFileReader() = default;

TBitmap* Tsk2SkinFileReader::GetBitmap(const AnsiString& name) const {
    AnsiString wanted = UpperCase(name);
    // Names compare case-insensitively; with duplicate names, the first one wins.
    for (size_t i = 0; i < FData.Bitmaps.size(); ++i)
        if (UpperCase(FData.Bitmaps[i].Name) == wanted) return FBitmaps[i].get();
    return nullptr;
}

void Tsk2SkinFileReader::SetTransparentColor(TColor color) {
    for (auto& bitmap : FBitmaps) {
        bitmap->SetTransparentMode(tmFixed);
        bitmap->SetTransparentColor(color);
    }
}

TlumSkinReader::TlumSkinReader(const AnsiString& fileName, const AnsiString& password) {
    LoadSkin(fileName, password);
}

void TlumSkinReader::LoadSkin(const AnsiString& fileName, const AnsiString& password) {
    Replace([&] {
        return FileExists(fileName) ? std::make_unique<Tsk2SkinFileReader>(fileName, password) : nullptr;
    });
}

void TlumSkinReader::LoadSkinData(const std::vector<uint8_t>& skinFile, const AnsiString& password) {
    Replace([&] { return std::make_unique<Tsk2SkinFileReader>(skinFile, password); });
}

void TlumSkinReader::Replace(const std::function<std::unique_ptr<Tsk2SkinFileReader>()>& open) {
    // The old reader is held here until Replace ends, so OnLoad already sees the new one through
    // GetFileReader and the lookups.
    std::unique_ptr<Tsk2SkinFileReader> previous = std::move(FFileReader);
    const bool wasLoaded = FLoaded;
    auto restore = [&] {
        FFileReader = std::move(previous);
        FLoaded = wasLoaded;
    };
    FCommitted = false;
    try {
        std::unique_ptr<Tsk2SkinFileReader> reader = open();
        // Adopt runs before the reader becomes current, so OnLoad finds the track bar already
        // recoloured.
        if (reader) Adopt(*reader);
        FFileReader = std::move(reader);
        // A missing file gives a null reader: the skin is not loaded, and OnLoad still fires.
        FLoaded = FFileReader != nullptr;
        if (OnLoad) OnLoad(this);
    } catch (const Exception&) {
        // An Exception is rethrown as it is; the old skin comes back only if OnLoad had not
        // committed.
        if (!FCommitted) restore();
        throw;
    } catch (const std::exception&) {
        // Other failures after a commit pass through unchanged; before a commit they restore the
        // old skin and become the skin-read Exception.
        if (FCommitted) throw;
        restore();
        throw Exception(kSkinReadFailedMessage);
    }
}

// The track bar's transparent pixels take the form colour, at the cost of the load's budget.
void TlumSkinReader::Adopt(Tsk2SkinFileReader& reader) {
    const TColor transparent = reader.GetInteger(SkinKeyName(kgColor, SKIN2_TRANSCOLOR));
    // A skin without a transparent colour has no transparency (-1 is no system colour).
    if (transparent != -1) reader.SetTransparentColor(transparent);
    const TColor form = reader.GetInteger(SkinKeyName(kgColor, SKIN2_FORMCOLOR));
    TBitmap* track = reader.GetBitmap(SkinKeyName(kgBitmap, SKIN2_TRACKBAR));
    if (track && transparent != -1 && form != -1) {
        TSkinPixels pixels = PixelsFromBitmap(track, reader.Budget());
        // ColorToRGB turns a system colour into plain RGB before the recolouring compares pixels.
        RecolourTrackBar(pixels, transparent, static_cast<int32_t>(ColorToRGB(form)), reader.Budget());
        AssignPixels(track, pixels);
    }
}

TBitmap* TlumSkinReader::GetSkinBitmap(uint8_t index) const {
    const char* name = SkinKeyName(kgBitmap, index);
    // A null key name or no reader reads as missing: nullptr here, -1 for colours and positions,
    // false for flags.
    return FFileReader && name ? FFileReader->GetBitmap(name) : nullptr;
}

TColor TlumSkinReader::GetSkinColor(uint8_t index) const {
    const char* name = SkinKeyName(kgColor, index);
    return FFileReader && name ? FFileReader->GetInteger(name) : -1;
}

int32_t TlumSkinReader::GetSkinPosition(uint8_t index) const {
    const char* name = SkinKeyName(kgPosition, index);
    return FFileReader && name ? FFileReader->GetInteger(name) : -1;
}

bool TlumSkinReader::GetSkinBool(uint8_t index) const {
    const char* name = SkinKeyName(kgBool, index);
    return FFileReader && name && FFileReader->GetBool(name) != 0;
}
