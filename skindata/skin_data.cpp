/*
 * Builds and loads skins. TgwCompressedStoredSkin builds its compressed data from an INI and the
 * bitmaps beside it. It counts each picture and the text against the inflated-size limit and a
 * load budget, then runs the section loader on the INI with what is left of that budget before
 * compressing. TgwSkinData loads a stored skin in three steps: it inflates it, reads the pictures
 * and text under one budget, and hands that same budget through a budgeted INI to LoadSections. It
 * broadcasts a changing message before the load and two changed messages only after the load
 * succeeds.
 */
#include "skindata/skin_data.h"

#include "skindata/budgeted_ini.h"
#include "skindata/gw_utils.h"
#include "skindata/skin_broadcast.h"
#include "skindata/gw_zlib_streams.h"
#include "skindata/stored_skin.h"

bool IsValidSkinIni(const TCustomIniFile& ini) {
    for (const char* s : {"VERSION", "PICTURES", "FORMINFO", "SKINOBJECTS", "SKINCONTROLS"})
        if (!ini.SectionExists(s)) return false;
    return true;
}

// ---- TgwCompressedStoredSkin -------------------------------------------------------------

TgwCompressedStoredSkin::TgwCompressedStoredSkin(TComponent* owner) : TComponent(owner) {}

void TgwCompressedStoredSkin::DecompressToStream(TStream* target) {
    DecompressStream(target, &FCompressedData, kMaxStoredSkinSize);
}

void TgwCompressedStoredSkin::BuildFromIniFile(const AnsiString& path) {
    TStringList lines;
    lines.LoadFromFile(path);
    TMemIniFile ini;
    ini.SetStrings(lines);
    // An invalid INI returns before FCompressedData is cleared, so the previous data stays.
    if (!IsValidSkinIni(ini)) return;

    const AnsiString folder = ExtractFilePath(path);
    // Cleared before any picture is read, so a missing file or a refused size leaves the data
    // empty.
    FCompressedData.Clear();
    // Loading refuses a stored skin that inflates past kMaxStoredSkinSize; building refuses it
    // alike, with the same message, as soon as the pictures read so far pass it.
    // The same goes for the budget of a load: its pictures, its text, and the sections and
    // descriptors built from the text.
    int64_t storedSize = 4 + 3 + 4;   // version, three flags, the active count
    // Refusals by the budget raise the same ECompressionError as the size limit, so a build
    // refused either way reads alike.
    TLoadBudget budget(kMaxStoredSkinPixels, [] { throw ECompressionError("decompressed data too large"); });
    // Stored bytes are added and checked before the load cost is charged. For example, a 1 MiB
    // picture arriving after 63.5 MiB already kept passes the 64 MiB limit and throws before the
    // budget is touched.
    auto keep = [&](int64_t bytes, uint64_t cost) {
        storedSize += bytes;
        if (storedSize > kMaxStoredSkinSize) throw ECompressionError("decompressed data too large");
        budget.Charge(cost);
    };
    auto keepPicture = [&](const TBmpImage& image) { keep(StoredPictureSize(image), LoadedPictureCost(image)); };
    auto load = [&](const AnsiString& name) {
        // An empty name reads no file and charges nothing.
        if (name.empty()) return TBmpImage();
        TFileStream f(folder + name, fmOpenRead | fmShareDenyWrite);
        TBmpImage image = ReadBmp(f);
        keepPicture(image);
        return image;
    };
    TgwStoredSkin skin;
    skin.Picture = load(ini.ReadString("PICTURES", "picture", AnsiString()));
    skin.InactivePicture = load(ini.ReadString("PICTURES", "inactivepicture", AnsiString()));
    skin.Mask = load(ini.ReadString("PICTURES", "mask", AnsiString()));
    TStringList active;
    ReadIniStrings(ini, "PICTURES", "activepictures", &active);
    for (int i = 0; i < active.Count(); ++i) {
        TFileStream f(folder + active.Get(i), fmOpenRead | fmShareDenyWrite);
        skin.ActivePictures.push_back(ReadBmp(f));
        keepPicture(skin.ActivePictures.back());
    }
    skin.IniText = lines.GetText();
    // The text counts at its raw size against the limit and at LoadedIniTextCost against the
    // budget, as ReadStoredSkin charges it on load.
    keep(static_cast<int64_t>(skin.IniText.size()), LoadedIniTextCost(skin.IniText));
    // A throwaway TgwSkinData parses the sections and descriptors with what is left of the same
    // budget, so descriptors that would exhaust it refuse the build. The parsed result is
    // discarded.
    TgwSkinData(nullptr).LoadSections(ini, budget);

    TMemoryStream raw;
    WriteStoredSkin(raw, skin);
    CompressStream(&raw, &FCompressedData);
}

void TgwCompressedStoredSkin::LoadFromCompressedFile(const AnsiString& path) {
    // Cleared first so that a failed open or read leaves the data empty rather than holding the
    // previous skin.
    FCompressedData.Clear();
    TFileStream f(path, fmOpenRead | fmShareDenyWrite);
    ReadCompressedSkinFile(f, FCompressedData);
}

// ---- TgwSkinData ---------------------------------------------------------------------------

TgwSkinData::TgwSkinData(TComponent* owner) : TComponent(owner) {}

TgwSkinData::~TgwSkinData() {
    Empty = true;
    ClearSkinLists();
    // Null drops the free notification without loading anything.
    SetCompressedStoredSkin(nullptr);
    if (FResourceStrData) FResourceStrData->RemoveFreeNotification(this);
}

void TgwSkinData::SetCompressedStoredSkin(TgwCompressedStoredSkin* value) {
    // The old notification goes before the new one is registered. Assigning the same component
    // removes, re-adds and reloads it.
    if (FCompressedStoredSkin) FCompressedStoredSkin->RemoveFreeNotification(this);
    FCompressedStoredSkin = value;
    if (!value) return;
    value->FreeNotification(this);
    LoadCompressedStoredSkin(value);
}

void TgwSkinData::SetResourceStrData(TgwResourceStrData* value) {
    ReplaceReference(FResourceStrData, value);
    BroadcastSkinMessage(WM_SKINDATA_STRINGS);
}

void TgwSkinData::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    // Forget the reference only: the component is going away, nothing is reloaded or told.
    if (component == FCompressedStoredSkin) FCompressedStoredSkin = nullptr;
    if (component == FResourceStrData) FResourceStrData = nullptr;
}

int TgwSkinData::GetControlIndex(const AnsiString& sectionName) const {
    for (size_t i = 0; i < SkinControlList.size(); ++i)
        if (SkinControlList[i]->SectionName == sectionName) return static_cast<int>(i);
    return -1;
}

void TgwSkinData::ClearSkinLists() {
    SkinObjectList.clear();
    SkinControlList.clear();
    // Only the picture index of the popup and hint windows is reset. Their other settings stay
    // until LoadSections reads them again or a failed load replaces them.
    PopupWindow.windowpictureindex = -1;
    HintWindow.windowpictureindex = -1;
    ActivePictureList.clear();
    ActivePictureNames.Clear();
    SkinColors.SetDefaultColors();
}

void TgwSkinData::ClearSkin() {
    ClearSkinLists();
    // Beyond ClearSkinLists, only the pictures, their names and Empty are reset; the VERSION texts
    // and FormInfo stay.
    Picture = TBmpImage();
    Mask = TBmpImage();
    InactivePicture = TBmpImage();
    PictureName.clear();
    InactivePictureName.clear();
    MaskName.clear();
    Empty = true;
}

void TgwSkinData::BroadcastSkinMessage(unsigned msg) { BroadcastToForms(this, msg); }

// "Btn1:TgwButton" gives "Btn1" and "TgwButton"; "a:b:c" splits at the first colon into "a" and
// "b:c".
void TgwSkinData::SplitSectionAndKind(const AnsiString& text, AnsiString& sectionName, AnsiString& kind) {
    sectionName.clear();
    kind.clear();
    size_t colon = text.find(':');
    if (colon == AnsiString::npos) return;
    sectionName = text.substr(0, colon);
    kind = text.substr(colon + 1);
}

namespace {

// Entries may all name one section: each descriptor pays for itself and for every value it
// copies or parses, through the budgeted INI.
template <class Root, class Create>
void LoadDescriptors(const TBudgetedIni& ini, const AnsiString& section, std::vector<std::unique_ptr<Root>>& list,
                     Create create) {
    // A missing entry reads as empty and names no kind: skipped like any other.
    for (int32_t index : IniListIndexes(ini, section, ini.ReadInteger(section, "count", 0))) {
        AnsiString name, kind;
        TgwSkinData::SplitSectionAndKind(ini.ReadString(section, IntToStr(index), AnsiString()), name, kind);
        // Charged even when the kind names no class, so a list of unknown kinds still spends the
        // budget.
        ini.Budget().Charge(kBudgetRecordCost);
        std::unique_ptr<Root> d = create(kind, name);
        if (!d) continue;   // a kind that names no class
        // The pointer is taken before the move. The descriptor joins the list before LoadFromIni,
        // so a throw while loading leaves it owned by the list.
        Root* added = d.get();
        list.push_back(std::move(d));
        added->LoadFromIni(ini);
    }
}

}  // namespace

void TgwSkinData::LoadSkinObjects(const TCustomIniFile& ini) {
    // A fresh full budget per call; nothing loaded here is charged to an earlier load.
    TLoadBudget budget = StoredSkinBudget();
    LoadDescriptors(TBudgetedIni(ini, budget), "SKINOBJECTS", SkinObjectList, CreateSkinObject);
}

void TgwSkinData::LoadSkinControls(const TCustomIniFile& ini) {
    TLoadBudget budget = StoredSkinBudget();
    LoadDescriptors(TBudgetedIni(ini, budget), "SKINCONTROLS", SkinControlList, CreateSkinControl);
}

void TgwSkinData::LoadCompressedStoredSkin(TgwCompressedStoredSkin* stored) {
    // Null or empty data returns before any message, leaving the current skin untouched.
    if (!stored || stored->IsEmpty()) return;
    // Empty stays true through the load; only the last step of LoadStoredSkin sets it false.
    Empty = true;
    // Sent while the old skin is still in place, before ClearSkin.
    BroadcastSkinMessage(WM_SKINDATA_CHANGING);
    ClearSkin();
    try {
        LoadStoredSkin(stored);
    } catch (...) {
        // Nothing of the failed skin stays behind, its texts and sections included.
        ClearSkin();
        // ClearSkin keeps these texts and window settings, so they are reset here before the
        // exception goes on.
        SkinName.clear();
        SkinAuthor.clear();
        AuthorEmail.clear();
        AuthorURL.clear();
        SkinComments.clear();
        FormInfo = TgwFormInfo();
        PopupWindow = TgwDataSkinPopupWindow();
        HintWindow = TgwDataSkinHintWindow();
        throw;
    }
    if (Empty) return;   // a version this reader does not know: left cleared
    BroadcastSkinMessage(WM_SKINDATA_CHANGED);
    BroadcastSkinMessage(WM_SKINDATA_CHANGED2);
}

void TgwSkinData::LoadStoredSkin(TgwCompressedStoredSkin* stored) {
    TMemoryStream raw;
    stored->DecompressToStream(&raw);
    // Reading starts from the beginning of the inflated data.
    raw.SetPosition(0);
    TgwStoredSkin skin;
    // Pictures whose cost takes 60 MiB of the 64 MiB budget leave 4 MiB for the text and
    // everything built from it.
    TLoadBudget budget = StoredSkinBudget();
    if (!ReadStoredSkin(raw, skin, budget)) return;
    Picture = std::move(skin.Picture);
    InactivePicture = std::move(skin.InactivePicture);
    Mask = std::move(skin.Mask);
    ActivePictureList = std::move(skin.ActivePictures);

    TStringList lines;
    // Split and parsed only after ReadStoredSkin has charged LoadedIniTextCost, so an oversized
    // text is refused before these copies exist.
    lines.SetText(skin.IniText);
    TMemIniFile ini;
    ini.SetStrings(lines);
    LoadSections(ini, budget);
    // Set last: a throw from LoadSections leaves Empty true for the caller's cleanup.
    Empty = false;
}

void TgwSkinData::LoadSections(const TCustomIniFile& text, TLoadBudget& budget) {
    // Every read below goes through this view, including those of LoadFormInfo and the window,
    // color and descriptor loaders.
    const TBudgetedIni ini(text, budget);
    SkinName = ini.ReadString("VERSION", "skinname", AnsiString());
    SkinAuthor = ini.ReadString("VERSION", "skinauthor", AnsiString());
    AuthorEmail = ini.ReadString("VERSION", "authoremail", AnsiString());
    AuthorURL = ini.ReadString("VERSION", "authorurl", AnsiString());
    SkinComments = ini.ReadString("VERSION", "skincomments", AnsiString());
    PictureName = ini.ReadString("PICTURES", "picture", AnsiString());
    InactivePictureName = ini.ReadString("PICTURES", "inactivepicture", AnsiString());
    MaskName = ini.ReadString("PICTURES", "mask", AnsiString());
    ReadIniStrings(ini, "PICTURES", "activepictures", &ActivePictureNames);

    // Must follow the read of MaskName, because LoadFormInfo passes whether a mask is named.
    LoadFormInfo(ini);
    PopupWindow.LoadFromIni(ini);
    HintWindow.LoadFromIni(ini);
    SkinColors.LoadFromIni(ini);
    LoadDescriptors(ini, "SKINOBJECTS", SkinObjectList, CreateSkinObject);
    LoadDescriptors(ini, "SKINCONTROLS", SkinControlList, CreateSkinControl);
}
