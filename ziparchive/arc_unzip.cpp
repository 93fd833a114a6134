// The reader component: configuration setters, copying, entry accessors, messages and the
// members of the traditional encryption. Directory reading is in directory_reader.cpp.
#include "ziparchive/arc_unzip.h"

#include "ziparchive/record_fields.h"

#include <chrono>
#include <thread>

#include "ziparchive/crc32.h"
#include "ziparchive/file_utils.h"
#include "classlib/little_endian.h"
#include "ziparchive/stream_read.h"
#include "ziparchive/zip_signatures.h"
#if defined(_WIN32)
#include "classlib/gui/dialogs.h"
#endif

// Creates the owned path and file lists, the current header and the end record. The header is
// given the component's OEM conversion so that names read through it are converted the same way;
// SetOEMConvert and Loaded keep the two in step afterwards.
TArcUnZip::TArcUnZip(TComponent* owner)
    : TComponent(owner),
      FRelativePathList(std::make_unique<TStringList>()),
      FFilesList(std::make_unique<TStringList>()),
      FCurrentHeader(std::make_unique<TZipHeaderInfo>()),
      FEndRecord(std::make_unique<TEndCentral>()) {
    FCurrentHeader->OEMConvert = FOEMConvert;
}

// ClearZip runs while the owned lists, header and end record are still alive; they are destroyed
// only after this body ends.
TArcUnZip::~TArcUnZip() { ClearZip(); }

// Stamps the version and build, then copies FOEMConvert to the current header again, since a value
// stored without going through SetOEMConvert would not reach the header otherwise.
void TArcUnZip::Loaded() {
    FThisVersion = kThisVersion;
    FThisBuild = kThisBuild;
    FCurrentHeader->OEMConvert = FOEMConvert;
}

// Copies the configuration and the listed event handlers from another TArcUnZip; any other source
// goes to TComponent::Assign. Assigning to itself changes nothing.
void TArcUnZip::Assign(TPersistent* source) {
    auto* src = dynamic_cast<TArcUnZip*>(source);
    if (!src) {
        TComponent::Assign(source);
        return;
    }
    if (src == this) return;
    // Another archive's name: the directory and stream held for the old one must not be
    // extracted under it.
    if (AnsiCompareText(src->FZipName, FZipName) != 0) {
        // The name differs ignoring case, so the directory and stream are dropped before the new
        // name and split base are taken. When only the case differs, the loaded directory is kept
        // and just the spelling is copied.
        ForgetDirectory();
        TakeZipName(src->FZipName);
    } else {
        FZipName = src->FZipName;
    }
    FDestDir = src->FDestDir;
    FRootDir = src->FRootDir;
    SetSortMode(src->FSortMode);   // a directory kept is shown in that order at once
    FRecreateDirs = src->FRecreateDirs;
    FOverwriteMode = src->FOverwriteMode;
    FFilesList->Assign(src->FFilesList.get());
    FRelativePathList->Assign(src->FRelativePathList.get());
    FDoAll = src->FDoAll;
    FIncompleteZipMode = src->FIncompleteZipMode;
    FKeepZipOpen = src->FKeepZipOpen;
    FDoProcessMessages = src->FDoProcessMessages;
    FRetainAttributes = src->FRetainAttributes;
    FReplaceReadOnly = src->FReplaceReadOnly;
    OnStartUnZipInfo = src->OnStartUnZipInfo;
    OnFilePercentDone = src->OnFilePercentDone;
    OnTotalPercentDone = src->OnTotalPercentDone;
    OnStartUnZip = src->OnStartUnZip;
    OnEndUnZip = src->OnEndUnZip;
    OnPromptForOverwrite = src->OnPromptForOverwrite;
    OnSkippingFile = src->OnSkippingFile;
    OnBadPassword = src->OnBadPassword;
    OnBadCRC = src->OnBadCRC;
    OnInCompleteZip = src->OnInCompleteZip;
    OnGetNextDisk = src->OnGetNextDisk;
    OnUnZipComplete = src->OnUnZipComplete;
    OnGetNextBuffer = src->OnGetNextBuffer;
    OnFileNameForSplitPart = src->OnFileNameForSplitPart;
}

void TArcUnZip::SetOEMConvert(TOEMConvert v) {
    FOEMConvert = v;
    FCurrentHeader->OEMConvert = v;
}

void TArcUnZip::SetZipName(const AnsiString& value) {
    if (AnsiCompareText(value, FZipName) == 0) return;
    AnsiString name = value;
    if (!value.empty() && value.back() == '?' && LastCharIndex(value) == static_cast<int>(value.size()) - 1) {
        AnsiString dir = ExtractFilePath(value);
        if (dir.empty() || !DirExists(dir)) dir = "C:\\";
        if (!arc_platform::PromptForFileName(ArcLoadStr(msgOpenZipFile), ArcLoadStr(msgZipFilter), dir, name))
            throw EUserCanceled(msgCanceledZipName);
    }
    TakeZipName(name);
    ForgetDirectory();
}

// Example: "C:\a\set.part.zip" has file part "set.part.zip", whose first dot is at 3, giving
// "C:\a\set". A file part with no dot keeps the whole name.
void TArcUnZip::TakeZipName(const AnsiString& name) {
    FZipName = name;
    // The base of split part names: the name cut before the first "." of its file part.
    AnsiString file = ExtractFileName(FZipName);
    size_t dot = file.find('.');
    FSplitBaseName = dot == AnsiString::npos ? FZipName : ExtractFilePath(FZipName) + file.substr(0, dot);
}

// Afterwards EntryCount is 0 and Entry throws EListError until a directory is read again.
void TArcUnZip::ForgetDirectory() {
    FArchiveStream.reset();
    FSortedView.reset();
    FSortedList = nullptr;
    FPhysicalList.reset();
    FArchiveDate = 0;
    FArchiveStamp = arc_platform::TFileStamp();
    FEndRecord->ClearEndCentral();
    FRescanned = false;
    FUnmatchedRecords = 0;
}

// "?" asks for a folder, starting in the current one if it exists, otherwise in GetDriveDir(0).
// Cancelling throws and keeps the old value. Any other value is taken as it is.
void TArcUnZip::SetDestDir(const AnsiString& value) {
    if (value != "?") {
        FDestDir = value;
    } else {
        AnsiString dir = FDestDir;
        if (!DirExists(dir + "\\")) dir = GetDriveDir(0);
#if defined(_WIN32)
        // a folder that does not exist yet may be typed; the user is asked, then it is made
        if (!SelectDirectory(dir, sdAllowCreate | sdPerformCreate | sdPrompt, 0)) throw EUserCanceled(msgCanceledDestDir);
#else
        if (!arc_platform::PromptForDirectory(dir)) throw EUserCanceled(msgCanceledDestDir);
#endif
        FDestDir = dir;
    }
    // Only one trailing backslash is dropped: "C:\out\" becomes "C:\out".
    if (EndsWithChar(FDestDir, '\\')) FDestDir = DropLastChar(FDestDir);
}

// Replaces the whole relative path list with just the root. An empty root stays empty and is still
// added, and an empty line matches every path while stripping nothing.
void TArcUnZip::SetRootDir(const AnsiString& value) {
    FRootDir = value;
    if (!FRootDir.empty() && !EndsWithChar(FRootDir, '\\')) FRootDir += '\\';
    FRelativePathList->Clear();
    FRelativePathList->Add(FRootDir);
}

// With a directory loaded, SortEntries reorders it at once; otherwise the mode is only stored for
// the next read.
void TArcUnZip::SetSortMode(TZipSortMode value) {
    if (FPhysicalList)
        SortEntries(value);
    else
        FSortMode = value;
}

// Removes the first list line that is a case-insensitive prefix, editing path in place and
// returning the result. Example: with "C:\root\", the path "c:\ROOT\sub\a.txt" becomes
// "sub\a.txt".
AnsiString TArcUnZip::StripRelativePath(AnsiString& path) const {
    for (int i = 0; i < FRelativePathList->Count(); ++i) {
        AnsiString line = FRelativePathList->Get(i);
        if (line.size() <= path.size() && AnsiCompareText(line, path.substr(0, line.size())) == 0) {
            path.erase(0, line.size());
            break;
        }
    }
    return path;
}

// Returns the previous value, so a caller can set the flag and learn in the same call whether it
// was already set.
bool TArcUnZip::ExchangeUnzipFlag(bool v) {
    bool old = FReadingFlag;
    FReadingFlag = v;
    return old;
}

bool TArcUnZip::ExchangeBusyFlag(bool v) {
    bool old = FBusyFlag;
    FBusyFlag = v;
    return old;
}

// Returns at once when not paused. Otherwise it polls every second and pumps messages, so that
// something handled there can clear FPause.
void TArcUnZip::WaitWhilePaused() {
    while (FPause) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        ProcessWindowMessages();
    }
}

void TArcUnZip::PumpMessages() const {
    if (FDoProcessMessages) ProcessWindowMessages();
}

// Counts the physical list, while Entry indexes FSortedList; CheckIndex bounds-checks against the
// sorted list.
int TArcUnZip::EntryCount() const { return FPhysicalList ? FPhysicalList->GetCount() : 0; }

void TArcUnZip::CheckIndex(int index) const {
    if (!FSortedList || index < 0 || index >= FSortedList->GetCount())
        throw EListError(Format(ArcLoadStr(msgIndexOutOfRange).c_str(), index));
}

TZipHeaderInfo* TArcUnZip::Entry(int index) const {
    CheckIndex(index);
    return FSortedList->Header(index);
}

AnsiString TArcUnZip::Filename(int index) const { return Entry(index)->GetFileName(); }

// A DOS date that fails to convert gives the current time instead of an exception.
TDateTime TArcUnZip::DateTime(int index) const {
    TZipHeaderInfo* h = Entry(index);
    try {
        return FileDateToDateTime(h->DateTime);
    } catch (const EConvertError&) {
        return Now();
    }
}

// Loads the entry's comment lazily. OpenZip may read the directory again, so the header is fetched
// anew before it is used.
AnsiString TArcUnZip::FileComment(int index) {
    TZipHeaderInfo* h = Entry(index);
    if (!h->HasComment()) return AnsiString();
    if (h->CommentLoaded()) return h->GetComment();
    OpenZip();
    h = Entry(index);   // the directory may have been read again
    if (!h->HasComment()) return AnsiString();
    if (!h->CommentLoaded()) {
        // The comment follows the record's name and extra field as they are stored.
        namespace f = central_header;
        TStream* s = FArchiveStream.get();
        const int64_t saved = s->GetPosition();
        uint8_t rec[f::Size];
        const TRecordCursor r(rec, f::Size);
        AnsiString text;
        // If the record at the stored position lacks the central signature, the comment is set to
        // empty text and is not looked for again. The stream position is restored either way.
        s->Seek(h->CentralHeaderPosition, soBeginning);
        if (ReadExactly(s, rec, f::Size) && r.U32(f::Signature) == ZipSignatures().Central)
            text = ReadTextAt(s, h->CentralHeaderPosition + f::Size + r.U16(f::NameLength) + r.U16(f::ExtraLength),
                              h->CommentLength);
        h->SetCommentFromArchive(text);
        s->Seek(saved, soBeginning);
    }
    // Without a multi-part set, the archive is closed again after the read.
    if (GetMultiMode() == mmNone) CloseZip();
    return h->GetComment();
}

void TArcUnZip::SetFileComment(int index, const AnsiString& text) {
    TZipHeaderInfo* h = Entry(index);
    // A comment not yet loaded counts as unchanged only when the entry has none and the new text
    // is empty. Any real change marks the end record modified.
    if (h->CommentLoaded() ? h->GetComment() == text : (!h->HasComment() && text.empty())) return;
    h->SetComment(text);
    FEndRecord->FModified = true;
}

AnsiString TArcUnZip::ZipComment() {
    TEndCentral& e = *FEndRecord;
    if (!e.HasComment()) return AnsiString();
    if (e.CommentLoaded()) return e.GetComment();
    OpenZip();
    if (!e.HasComment()) return AnsiString();
    // A comment cut short by the end of the file keeps what is there.
    if (!e.CommentLoaded()) e.SetCommentFromArchive(ReadTextAt(FArchiveStream.get(), e.CommentPosition, e.CommentLength));
    if (GetMultiMode() == mmNone) CloseZip();
    return e.GetComment();
}

void TArcUnZip::SetZipComment(const AnsiString& text) {
    TEndCentral& e = *FEndRecord;
    // This uses the same rule as SetFileComment; an unloaded archive comment is equal only to
    // empty text when there is none.
    if (e.CommentLoaded() ? e.GetComment() == text : (!e.HasComment() && text.empty())) return;
    e.SetComment(text);
    e.FModified = true;
}

// The handler's answer, starting from 0, replaces the message box entirely.
int TArcUnZip::HandleMessage(int messageID, const AnsiString& msg1, const AnsiString& msg2, uint32_t flags) {
    if (OnHandleMessage) {
        int result = 0;
        OnHandleMessage(this, messageID, msg1, msg2, flags, result);
        return result;
    }
    return arc_platform::ShowMessageBox(msg1, msg2, flags);
}

// Returns -1 when the compressed size cannot hold the header or the read falls short. Otherwise
// the header bytes are subtracted from the compressed size, so what remains counts only the data,
// and DecryptHeader's result is returned.
int TArcUnZip::ReadEncryptionHeader(const AnsiString& password, TStream* stream) {
    if (FCurrentHeader->GetCompressedSize() < kEncryptionHeaderSize) return -1;
    uint8_t header[kEncryptionHeaderSize];
    if (ReadUpTo(stream, header, kEncryptionHeaderSize) != kEncryptionHeaderSize) return -1;
    FCurrentHeader->SetCompressedSize(FCurrentHeader->GetCompressedSize() - kEncryptionHeaderSize);
    return DecryptHeader(password, header);
}

// Folds each buffer into FCrc, so a sequence of calls yields the CRC of all the bytes in order.
void TArcUnZip::UpdateCrcBuffer(const void* buffer, size_t count) { FCrc = UpdateCrc32(FCrc, buffer, count); }
