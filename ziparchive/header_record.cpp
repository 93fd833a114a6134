/*
 * Holds one zip entry's header: it fills itself from a central or local header record in a stream
 * and writes both kinds back. Each 32-bit size and offset field, and the 16-bit disk field, holds
 * either its value or a marker, with the real value in a zip64 record made on demand. Every getter
 * and setter goes through MarkedValue and StoreMarked, so callers see plain 64-bit values. The
 * name is kept as a directory ending in "\" plus a file name, and the bytes read from the archive
 * are reused until either part changes. Rewriting a central header rereads its old extra blocks
 * and comment from the source archive at positions ReadCentralHeader recorded, so that stream must
 * still hold the archive read.
 */
#include "ziparchive/header_record.h"

#include <vector>

#include "ziparchive/file_utils.h"
#include "classlib/little_endian.h"
#include "ziparchive/record_fields.h"
#include "ziparchive/stream_read.h"
#include "ziparchive/zip_signatures.h"

TZipHeaderInfo::TZipHeaderInfo() { ClearHeader(); }
TZipHeaderInfo::~TZipHeaderInfo() = default;

// These are the defaults for a new entry; with no zip64 record left, the getters return the plain
// fields.
void TZipHeaderInfo::ClearHeader() {
    VersionMadeBy = 45;
    VersionNeeded = 20;
    Flag = 0;
    CompressionMethod = 8;
    DateTime = 0;
    CRC32 = 0xFFFFFFFFu;
    CompressedSizeField = 0;
    UncompressedSizeField = 0;
    FileNameLength = 0;
    CentralExtraLength = 0;
    LocalExtraLength = 0;
    CommentLength = 0;
    DiskNumberStartField = 0;
    InternalAttributes = 1;
    ExternalAttributes = 0x20;
    RelativeOffsetField = 0;
    CentralHeaderPosition = 0;
    FFileName.clear();
    FDirectory.clear();
    FStoredNameBytes.clear();
    FZip64.reset();
    FComment.reset();
    MatchFlag = 0;
    EntryState = 0;
    Selected = 0;
    OEMConvert = oemNever;
}

void TZipHeaderInfo::Assign(TPersistent* source) {
    auto* src = dynamic_cast<TZipHeaderInfo*>(source);
    if (!src) {
        TPersistent::Assign(source);
        return;
    }
    // Without this check, the FZip64.reset below would drop the zip64 values before they are
    // copied.
    if (src == this) return;
    VersionMadeBy = src->VersionMadeBy;
    VersionNeeded = src->VersionNeeded;
    Flag = src->Flag;
    CompressionMethod = src->CompressionMethod;
    DateTime = src->DateTime;
    CRC32 = src->CRC32;
    // The values are copied through the setters onto cleared fields, so a zip64 record is rebuilt
    // only for values that need it. Example: a compressed size of 5 GB lands in a new record with
    // its field at the marker; small values leave no record.
    FZip64.reset();
    CompressedSizeField = UncompressedSizeField = RelativeOffsetField = 0;
    DiskNumberStartField = 0;
    SetCompressedSize(src->GetCompressedSize());
    SetUncompressedSize(src->GetUncompressedSize());
    SetRelativeOffset(src->GetRelativeOffset());
    SetDiskNumberStart(src->GetDiskNumberStart());
    CentralExtraLength = src->CentralExtraLength;
    LocalExtraLength = src->LocalExtraLength;
    InternalAttributes = src->InternalAttributes;
    ExternalAttributes = src->ExternalAttributes;
    CentralHeaderPosition = src->CentralHeaderPosition;
    FFileName = src->FFileName;
    FDirectory = src->FDirectory;
    FStoredNameBytes = src->FStoredNameBytes;
    CentralExtraPosition = src->CentralExtraPosition;
    StoredCentralExtraLength = src->StoredCentralExtraLength;
    Zip64BlockLength = src->Zip64BlockLength;
    FileNameLength = src->FileNameLength;
    CommentLength = src->CommentLength;
    FComment = src->FComment ? std::make_unique<AnsiString>(*src->FComment) : nullptr;
    MatchFlag = src->MatchFlag;
    EntryState = src->EntryState;
    Selected = src->Selected;
}

void TZipHeaderInfo::AssignTo(TPersistent* dest) {
    if (auto* d = dynamic_cast<TZipHeaderInfo*>(dest))
        d->Assign(this);
    else
        TPersistent::AssignTo(dest);
}

void TZipHeaderInfo::SetFileName(const AnsiString& name) {
    if (name != FFileName) {
        FFileName = name;
        // A new name drops the bytes read from the archive, so StoredName builds the name from the
        // parts.
        FStoredNameBytes.clear();
    }
    // The length counts the parts held; both writers reset it to the stored name's byte length.
    FileNameLength = static_cast<uint16_t>(FDirectory.size() + FFileName.size());
}

void TZipHeaderInfo::SetDirectory(const AnsiString& dir) {
    AnsiString d = dir;
    // Example: "docs" becomes "docs\", and with the file name "a.txt" the length is 10. An empty
    // directory stays empty.
    if (!d.empty() && !EndsWithChar(d, '\\')) d += '\\';
    if (d != FDirectory) {
        FDirectory = d;
        FStoredNameBytes.clear();
    }
    FileNameLength = static_cast<uint16_t>(FDirectory.size() + FFileName.size());
}

void TZipHeaderInfo::SplitName(const AnsiString& fullName) {
    int cut = LastDelimiter("\\", fullName);
    // Example: "a\b\c.txt" gives the directory "a\b\" and the file name "c.txt".
    FDirectory = fullName.substr(0, static_cast<size_t>(cut + 1));
    FFileName = fullName.substr(static_cast<size_t>(cut + 1));
}

TZip64Record& TZipHeaderInfo::Zip64Record() {
    // The record is made on first need; while it is missing, marked fields read as their markers.
    if (!FZip64) FZip64 = std::make_unique<TZip64Record>();
    return *FZip64;
}

namespace {

// A size, offset or disk field holds its value, or its marker when the value stands in the
// zip64 record instead. A field that holds its marker but has no zip64 record reads as the
// marker itself: a value no archive of that size can satisfy, so the bounds checks of the
// readers catch it.
template <typename Field, typename Wide>
Wide MarkedValue(Field field, Field marker, const TZip64Record* zip64, Wide TZip64Record::*wide) {
    if (field != marker || !zip64) return field;
    return zip64->*wide;
}

// Stores value in the field, or in the header's zip64 record (made when needed) with the
// field's marker when the field is too narrow for it.
template <typename Field, typename Wide>
void StoreMarked(TZipHeaderInfo& header, Field& field, Field marker, Wide value, Wide TZip64Record::*wide) {
    // A value equal to the marker also goes to the zip64 record, because a field holding the
    // marker reads as "look in zip64".
    if (value >= marker) {
        header.Zip64Record().*wide = value;
        field = marker;
    } else {
        field = static_cast<Field>(value);
    }
}

}  // namespace

int64_t TZipHeaderInfo::GetRelativeOffset() const {
    return static_cast<int64_t>(
        MarkedValue(RelativeOffsetField, kMarker32, FZip64.get(), &TZip64Record::RelativeOffset));
}

void TZipHeaderInfo::SetRelativeOffset(int64_t v) {
    StoreMarked(*this, RelativeOffsetField, kMarker32, static_cast<uint64_t>(v), &TZip64Record::RelativeOffset);
}

int64_t TZipHeaderInfo::GetCompressedSize() const {
    return static_cast<int64_t>(
        MarkedValue(CompressedSizeField, kMarker32, FZip64.get(), &TZip64Record::CompressedSize));
}

void TZipHeaderInfo::SetCompressedSize(int64_t v) {
    StoreMarked(*this, CompressedSizeField, kMarker32, static_cast<uint64_t>(v), &TZip64Record::CompressedSize);
}

int64_t TZipHeaderInfo::GetUncompressedSize() const {
    return static_cast<int64_t>(
        MarkedValue(UncompressedSizeField, kMarker32, FZip64.get(), &TZip64Record::UncompressedSize));
}

void TZipHeaderInfo::SetUncompressedSize(int64_t v) {
    StoreMarked(*this, UncompressedSizeField, kMarker32, static_cast<uint64_t>(v), &TZip64Record::UncompressedSize);
}

uint32_t TZipHeaderInfo::GetDiskNumberStart() const {
    // The field is 16 bits wide while the zip64 value is 32 bits, so disk numbers from the marker
    // up come from the record.
    return MarkedValue(DiskNumberStartField, kMarker16, FZip64.get(), &TZip64Record::DiskNumberStart);
}

void TZipHeaderInfo::SetDiskNumberStart(uint32_t v) {
    StoreMarked(*this, DiskNumberStartField, kMarker16, v, &TZip64Record::DiskNumberStart);
}

const AnsiString& TZipHeaderInfo::GetComment() const {
    static const AnsiString empty;
    // The function-local empty string lets the getter return a reference when no text is held.
    return FComment ? *FComment : empty;
}

void TZipHeaderInfo::SetComment(const AnsiString& text) {
    // A comment field holds at most 65535 bytes.
    AnsiString t = text.substr(0, 0xFFFF);
    // With no text held and a length of 0, WriteCentralHeader writes no comment and doesn't look
    // for old bytes in the source archive.
    if (t.empty()) {
        FComment.reset();
        CommentLength = 0;
    } else {
        FComment = std::make_unique<AnsiString>(t);
        CommentLength = static_cast<uint16_t>(t.size());
    }
}

void TZipHeaderInfo::SetCommentFromArchive(const AnsiString& text) {
    // CommentLength is left as read from the record.
    FComment = std::make_unique<AnsiString>(text);
}

int TZipHeaderInfo::Zip64ExtraSize(bool central) const {
    // Counts the zip64 data without its 4-byte tag and size. A local block holds both sizes
    // whenever the uncompressed one is marked. With only that size marked, the local block has 16
    // bytes and the central one 8; a marked offset adds 8 and a marked disk 4.
    int z = 0;
    if (UncompressedSizeField == kMarker32) z += 8;
    if (CompressedSizeField == kMarker32 || (!central && UncompressedSizeField == kMarker32)) z += 8;
    if (RelativeOffsetField == kMarker32) z += 8;
    if (DiskNumberStartField == kMarker16) z += 4;
    return z;
}

namespace {
std::string Zip64Block(const TZipHeaderInfo& h, bool central) {
    TLEWriter w;
    w.U16(kZip64Tag);
    w.U16(static_cast<uint16_t>(h.Zip64ExtraSize(central)));
    // The order is uncompressed size, compressed size, offset, disk, the order in which
    // TakeZip64Extra reads them back.
    if (h.UncompressedSizeField == kMarker32) w.U64(static_cast<uint64_t>(h.GetUncompressedSize()));
    if (h.CompressedSizeField == kMarker32 || (!central && h.UncompressedSizeField == kMarker32))
        w.U64(static_cast<uint64_t>(h.GetCompressedSize()));
    if (h.RelativeOffsetField == kMarker32) w.U64(static_cast<uint64_t>(h.GetRelativeOffset()));
    if (h.DiskNumberStartField == kMarker16) w.U32(h.GetDiskNumberStart());
    return w.Data;
}
}  // namespace

void TZipHeaderInfo::WriteZip64Extra(TStream* stream, bool central) {
    std::string b = Zip64Block(*this, central);
    stream->WriteBuffer(b.data(), static_cast<int32_t>(b.size()));
}

void TZipHeaderInfo::NameToOem(AnsiString& name) {
    switch (OEMConvert) {
    case oemNever:
        break;
    case oemAlways:
        name = AnsiToOemString(name);
        break;
    case oemFlexible: {
        AnsiString oem = AnsiToOemString(name);
        AnsiString back = OemToAnsiString(oem);
        // A name that comes back unchanged from OEM is stored in OEM. Otherwise it stays ANSI, and
        // the high byte becomes 0x0B (for example 45 turns into 0x0B2D), which NameFromOem
        // recognises.
        if (back == name) {
            name = oem;
        } else {
            VersionMadeBy = static_cast<uint16_t>((VersionMadeBy & 0x00FF) | 0x0B00);   // stored as ANSI (NTFS)
        }
        break;
    }
    }
}

void TZipHeaderInfo::NameFromOem(AnsiString& name) const {
    // In flexible mode a name is converted unless the 0x0B bits are set in the high byte, the mark
    // NameToOem leaves on names kept in ANSI.
    if (OEMConvert == oemAlways || (OEMConvert == oemFlexible && (VersionMadeBy & 0x0B00) != 0x0B00))
        name = OemToAnsiString(name);
}

AnsiString TZipHeaderInfo::StoredName() {
    // The bytes read from the archive are reused as long as neither name part has changed, so a
    // rewrite keeps names exactly as found. Otherwise the name is built with zip slashes,
    // converted per OEMConvert (which may change VersionMadeBy) and capped at 65535 bytes.
    if (!FStoredNameBytes.empty()) return FStoredNameBytes;
    AnsiString name = ToZipSlashes(FDirectory + FFileName);
    NameToOem(name);
    return name.substr(0, 0xFFFF);
}

void TZipHeaderInfo::WriteLocalHeader(TStream* stream) {
    // The entry's offset is taken from where its header starts, so the stream must stand there. A
    // position at or above the marker makes a zip64 record, which the size computed next already
    // counts.
    SetRelativeOffset(stream->GetPosition());
    AnsiString name = StoredName();
    int z = Zip64ExtraSize(false);
    VersionNeeded = z > 0 ? 45 : 20;
    TLEWriter w;
    w.U32(ZipSignatures().Local);
    w.U16(VersionNeeded);
    w.U16(Flag);
    w.U16(CompressionMethod);
    w.U32(DateTime);
    w.U32(CRC32);
    // A marked uncompressed size makes the local zip64 block carry both sizes, so the compressed
    // field is written as a marker too.
    w.U32(UncompressedSizeField == kMarker32 ? kMarker32 : CompressedSizeField);
    w.U32(UncompressedSizeField);
    FileNameLength = static_cast<uint16_t>(name.size());
    w.U16(FileNameLength);
    // The length adds the zip64 block with its 4-byte header to LocalExtraLength.
    w.U16(static_cast<uint16_t>(LocalExtraLength + (z > 0 ? z + 4 : 0)));
    w.Bytes(name.data(), name.size());
    if (z > 0) w.Data += Zip64Block(*this, false);
    stream->WriteBuffer(w.Data.data(), static_cast<int32_t>(w.Data.size()));
}

void TZipHeaderInfo::WriteCentralHeader(TStream* dest, TStream* sourceArchive) {
    AnsiString name = StoredName();
    int z = Zip64ExtraSize(true);
    VersionNeeded = z > 0 ? 45 : 20;

    // The extra field is assembled first so that the length written is the length that
    // follows: the old blocks except zip64 (whole blocks only), then a fresh zip64 block.
    std::string extra;
    // The old extra bytes are reread where ReadCentralHeader found them; a short read walks only
    // the bytes got.
    if (StoredCentralExtraLength != 0 && sourceArchive) {
        std::vector<uint8_t> old(StoredCentralExtraLength);
        sourceArchive->Seek(CentralExtraPosition, soBeginning);
        size_t got = static_cast<size_t>(ReadUpTo(sourceArchive, old.data(), StoredCentralExtraLength));
        WalkExtraField(old.data(), got, [&](const TExtraBlock& b) {
            // Blocks are copied whole, header included. An old zip64 block is dropped because a
            // fresh one follows.
            if (b.Tag != kZip64Tag) extra.append(reinterpret_cast<const char*>(&old[b.Offset]), 4 + b.Size);
            return false;
        });
    }
    std::string zip64 = z > 0 ? Zip64Block(*this, true) : std::string();
    // When the old blocks and the zip64 block together would overflow the 16-bit length, the old
    // blocks go so that the zip64 values stay.
    if (extra.size() + zip64.size() > 0xFFFF) extra.clear();
    extra += zip64;
    CentralExtraLength = static_cast<uint16_t>(extra.size());
    // With no field marked, the zip64 record is not needed any more.
    if (z == 0) FZip64.reset();

    // The comment: the text held, else the bytes still in the source archive; a length
    // is never written without its bytes.
    AnsiString comment;
    if (FComment) {
        comment = *FComment;
    } else if (CommentLength != 0 && sourceArchive) {
        comment.resize(CommentLength);
        // In a central record the comment follows the extra field, so its bytes start right after
        // the stored extra length.
        sourceArchive->Seek(CentralExtraPosition + StoredCentralExtraLength, soBeginning);
        if (ReadUpTo(sourceArchive, &comment[0], CommentLength) != CommentLength) comment.clear();
    }
    CommentLength = static_cast<uint16_t>(comment.size());

    TLEWriter w;
    w.U32(ZipSignatures().Central);
    w.U16(VersionMadeBy);
    w.U16(VersionNeeded);
    w.U16(Flag);
    w.U16(CompressionMethod);
    w.U32(DateTime);
    w.U32(CRC32);
    w.U32(CompressedSizeField);
    w.U32(UncompressedSizeField);
    // The length is set from the bytes actually written, which after OEM conversion or the cap may
    // differ from the parts' length.
    FileNameLength = static_cast<uint16_t>(name.size());
    w.U16(FileNameLength);
    w.U16(CentralExtraLength);
    w.U16(CommentLength);
    w.U16(DiskNumberStartField);
    w.U16(InternalAttributes);
    w.U32(ExternalAttributes);
    w.U32(RelativeOffsetField);
    w.Bytes(name.data(), name.size());
    w.Data += extra;
    w.Data += comment;
    dest->WriteBuffer(w.Data.data(), static_cast<int32_t>(w.Data.size()));
}

AnsiString TZipHeaderInfo::NameFromArchive(const AnsiString& stored, bool madeOnDos) const {
    // A name flagged as UTF-8 is converted to ANSI and never from OEM. Other names are converted
    // from OEM only when madeOnDos is set.
    if (Flag & kFlagUtf8Name) return ToDosSlashes(Utf8ToAnsiString(stored));
    AnsiString name = ToDosSlashes(stored);
    if (madeOnDos) NameFromOem(name);
    return name;
}

bool TZipHeaderInfo::SizesSound() const {
    // The values are read as signed 64-bit numbers, so a zip64 value with its top bit set is
    // negative and the record is refused.
    return GetCompressedSize() >= 0 && GetUncompressedSize() >= 0 && GetRelativeOffset() >= 0;
}

void TZipHeaderInfo::FillFromCentral(const uint8_t* rec, const AnsiString& fullName) {
    namespace f = central_header;
    const TRecordCursor r(rec, f::Size);
    VersionMadeBy = r.U16(f::VersionMadeBy);
    VersionNeeded = r.U16(f::VersionNeeded);
    Flag = r.U16(f::Flag);
    CompressionMethod = r.U16(f::Method);
    DateTime = RepairDosDateTime(r.U32(f::DosDateTime));
    CRC32 = r.U32(f::Crc);
    CompressedSizeField = r.U32(f::CompressedSize);
    UncompressedSizeField = r.U32(f::UncompressedSize);
    FileNameLength = r.U16(f::NameLength);
    CentralExtraLength = r.U16(f::ExtraLength);
    CommentLength = r.U16(f::CommentLength);
    DiskNumberStartField = r.U16(f::DiskNumberStart);
    InternalAttributes = r.U16(f::InternalAttributes);
    ExternalAttributes = r.U32(f::ExternalAttributes);
    RelativeOffsetField = r.U32(f::RelativeOffset);
    // ReadCentralHeader passes an empty name and sets the name and position itself afterwards.
    CentralHeaderPosition = 0;
    SplitName(fullName);
    FComment.reset();
    MatchFlag = 0;
    Selected = 0;
}

void TZipHeaderInfo::FillFromLocal(const uint8_t* rec, const AnsiString& fullName) {
    namespace f = local_header;
    const TRecordCursor r(rec, f::Size);
    // A local header has no version-made-by, comment, disk, attribute or offset fields, so these
    // are zeroed; ReadLocalHeader sets the offset afterwards.
    VersionMadeBy = 0;
    VersionNeeded = r.U16(f::VersionNeeded);
    Flag = r.U16(f::Flag);
    CompressionMethod = r.U16(f::Method);
    DateTime = RepairDosDateTime(r.U32(f::DosDateTime));
    CRC32 = r.U32(f::Crc);
    CompressedSizeField = r.U32(f::CompressedSize);
    UncompressedSizeField = r.U32(f::UncompressedSize);
    FileNameLength = r.U16(f::NameLength);
    LocalExtraLength = r.U16(f::ExtraLength);
    CommentLength = 0;
    DiskNumberStartField = 0;
    InternalAttributes = 0;
    ExternalAttributes = 0;
    RelativeOffsetField = 0;
    CentralHeaderPosition = 0;
    SplitName(fullName);
    FComment.reset();
}

// Walks the extra field block by block. Blocks that run past the field's end end the walk;
// a zip64 block shorter than the values it should hold leaves the missing ones at their
// markers. In a local header the zip64 block holds both sizes whenever either is marked.
void TZipHeaderInfo::TakeZip64Extra(const uint8_t* extra, size_t length, bool central) {
    // Only the central walk resets the recorded block length, so a local read keeps the length
    // taken from the central directory.
    if (central) Zip64BlockLength = 0;
    WalkExtraField(extra, length, [&](const TExtraBlock& b) {
        if (b.Tag != kZip64Tag) return false;
        const TRecordCursor d(b.Data, b.Size);
        size_t off = 0;
        auto next64 = [&](uint64_t& out) {
            // A value missing from a short block reads as the 32-bit marker, and off still
            // advances, so every later value is missing too.
            out = off + 8 <= b.Size ? d.U64(off) : kMarker32;
            off += 8;
        };
        TZip64Record& r = Zip64Record();
        r.DataSize = static_cast<uint16_t>(b.Size);
        const bool u = UncompressedSizeField == kMarker32;
        const bool c = CompressedSizeField == kMarker32;
        if (central) {
            Zip64BlockLength = static_cast<uint16_t>(b.Size + 4);
            if (u) next64(r.UncompressedSize);
            if (c) next64(r.CompressedSize);
            if (RelativeOffsetField == kMarker32) next64(r.RelativeOffset);
            // The disk number is the last value and takes 4 bytes.
            if (DiskNumberStartField == kMarker16) r.DiskNumberStart = off + 4 <= b.Size ? d.U32(off) : kMarker16;
        } else if (u || c) {
            uint64_t first = kMarker32, second = kMarker32;
            next64(first);
            next64(second);
            if (u) r.UncompressedSize = first;
            // Example: with only the compressed size marked, an 8-byte block holds it as its first
            // value and a 16-byte block as its second, after an uncompressed size.
            if (c) r.CompressedSize = (u || b.Size >= 16) ? second : first;
        }
        // Only the first zip64 block is taken; the walk in WriteCentralHeader returns false to see
        // every block.
        return true;
    });
}

void TZipHeaderInfo::ReadZip64Extra(TStream* stream) {
    // The stream must stand at the start of the extra field; a short read passes on only the bytes
    // got.
    std::vector<uint8_t> extra(CentralExtraLength);
    size_t got = static_cast<size_t>(ReadUpTo(stream, extra.data(), CentralExtraLength));
    TakeZip64Extra(extra.data(), got, true);
}

// The stream is taken by reference because a record split across volumes switches it to the next
// disk's stream, and the caller reads on from that one.
bool TZipHeaderInfo::ReadCentralHeader(TStream*& stream, const TNextDiskHandler& nextDisk) {
    namespace f = central_header;
    // The start is kept so that each refusal can put the stream back where it was.
    const int64_t p = stream->GetPosition();
    uint8_t rec[f::Size];
    int32_t got = ReadUpTo(stream, rec, f::Size);
    const TRecordCursor r(rec, f::Size);
    uint8_t sig[4];
    PutLE32(sig, ZipSignatures().Central);
    if (got < static_cast<int32_t>(f::Size) && nextDisk) {
        bool startsRight = true;
        for (int i = 0; i < got && i < 4; ++i) startsRight = startsRight && rec[i] == sig[i];
        // A short read is taken as a split only when nothing was read or the bytes read agree with
        // the start of the signature; other short reads are refused below.
        if (got == 0 || startsRight) {
            TStream* next = nextDisk();
            if (!next) {   // the last disk: the record cannot be whole
                stream->Seek(p, soBeginning);
                return false;
            }
            stream = next;
            got += ReadUpTo(stream, rec + got, static_cast<int32_t>(f::Size) - got);
            if (got < static_cast<int32_t>(f::Size) || r.U32(f::Signature) != ZipSignatures().Central) return false;
        }
    }
    if (got < static_cast<int32_t>(f::Size) || r.U32(f::Signature) != ZipSignatures().Central) {
        stream->Seek(p, soBeginning);
        return false;
    }
    const uint16_t n = r.U16(f::NameLength);
    const uint16_t e = r.U16(f::ExtraLength);
    AnsiString stored(n, '\0');
    if (n != 0 && !ReadExactly(stream, &stored[0], n)) {
        stream->Seek(p, soBeginning);
        return false;
    }
    FillFromCentral(rec, AnsiString());
    SplitName(NameFromArchive(stored, (VersionMadeBy >> 8) == 0));   // made on MS-DOS: an OEM name
    // The raw bytes are kept after the split, so StoredName writes the name back exactly as read.
    FStoredNameBytes = stored;
    FZip64.reset();   // only this record's own zip64 block counts (a refused record may have left one)
    CentralHeaderPosition = p;
    // The position and length of the extra field are recorded for WriteCentralHeader, which
    // rereads the old blocks and the comment from there.
    CentralExtraPosition = stream->GetPosition();
    StoredCentralExtraLength = e;
    Zip64BlockLength = 0;
    if (e != 0) {
        std::vector<uint8_t> extra(e);
        if (!ReadExactly(stream, extra.data(), e)) {   // the directory ends inside this record
            stream->Seek(p, soBeginning);
            return false;
        }
        TakeZip64Extra(extra.data(), e, true);
        // The stream ends at the start of the extra field.
        stream->Seek(CentralExtraPosition, soBeginning);
    }
    // The record is refused when a size or offset would be negative as a signed 64-bit number.
    if (!SizesSound()) {
        stream->Seek(p, soBeginning);
        return false;
    }
    return true;
}

bool TZipHeaderInfo::ReadLocalHeader(TStream* stream) {
    namespace f = local_header;
    const int64_t p = stream->GetPosition();
    uint8_t rec[f::Size];
    const TRecordCursor r(rec, f::Size);
    if (!ReadExactly(stream, rec, f::Size) || r.U32(f::Signature) != ZipSignatures().Local) {
        stream->Seek(p, soBeginning);
        return false;
    }
    const uint16_t n = r.U16(f::NameLength);
    AnsiString stored(n, '\0');
    if (n != 0 && !ReadExactly(stream, &stored[0], n)) {
        stream->Seek(p, soBeginning);
        return false;
    }
    FillFromLocal(rec, AnsiString());
    // A local header has no version-made-by, so its name counts as made on MS-DOS for the OEM
    // conversion.
    SplitName(NameFromArchive(stored, true));
    FStoredNameBytes = stored;
    FZip64.reset();
    // The offset is set after the zip64 record is dropped, so an offset at or above the marker
    // gets a fresh record.
    SetRelativeOffset(p);
    if (LocalExtraLength != 0) {
        const int64_t q = stream->GetPosition();
        std::vector<uint8_t> extra(LocalExtraLength);
        size_t got = static_cast<size_t>(ReadUpTo(stream, extra.data(), LocalExtraLength));
        TakeZip64Extra(extra.data(), got, false);
        // As in the central read, the stream ends at the start of the extra field.
        stream->Seek(q, soBeginning);
    }
    if (!SizesSound()) {
        stream->Seek(p, soBeginning);
        return false;
    }
    return true;
}
