/*
 * Keeps archive headers in a sorted list, with SortMode choosing the key Compare orders them by.
 * Add also records whether any added header carries a zip64 record. Compare treats both keys as
 * headers. ByNone orders by disk and then offset.
 */
#include "ziparchive/sorted_zip.h"

#include "classlib/date_time.h"
#include "ziparchive/file_utils.h"

namespace {

// A date that is no day (30 February) counts as 0; no exception per comparison.
TDateTime DateOf(const TZipHeaderInfo& h) {
    TDateTime d = 0;
    return TryFileDateToDateTime(h.DateTime, d) ? d : 0;
}

// Larger first; never 0.
int LargerFirst(int64_t a, int64_t b) { return b > a ? 1 : -1; }

int Sign(int64_t d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

}  // namespace

int32_t TSortedZip::Add(TObject* item) {
    int32_t r = zk::TSortedObjectList::Add(item);
    // The zip64 flag is only ever set here, so the check stops once any header has set it.
    if (!FIsZip64) {
        auto* h = dynamic_cast<TZipHeaderInfo*>(item);
        if (h && h->HasZip64Record()) FIsZip64 = true;
    }
    return r;
}

int TSortedZip::Compare(const void* key1, const void* key2) const {
    const auto& a = *static_cast<const TZipHeaderInfo*>(static_cast<const TObject*>(key1));
    const auto& b = *static_cast<const TZipHeaderInfo*>(static_cast<const TObject*>(key2));
    switch (SortMode) {
    case ByName:
        return CompareText(a.FullName(), b.FullName());
    case ByFileName:
        return CompareText(a.GetFileName(), b.GetFileName());
    case ByDirectoryName:
        return CompareText(a.GetDirectory(), b.GetDirectory());
    case ByDate:
        // Newer dates come first, and equal dates return -1 rather than 0, just as LargerFirst
        // does for sizes.
        return DateOf(b) > DateOf(a) ? 1 : -1;
    case ByCompressedSize:
        return LargerFirst(a.GetCompressedSize(), b.GetCompressedSize());
    case ByUnCompressedSize:
        return LargerFirst(a.GetUncompressedSize(), b.GetUncompressedSize());
    // Takes the sign of b's PercentOf minus a's, so the larger value sorts first and equal values
    // give 0.
    case ByRate:
        return Sign(PercentOf(b.GetCompressedSize(), b.GetUncompressedSize()) -
                    PercentOf(a.GetCompressedSize(), a.GetUncompressedSize()));
    case ByNone:
    default:
        // Disk 0 at offset 500 sorts before disk 1 at offset 0.
        if (a.GetDiskNumberStart() != b.GetDiskNumberStart())
            return a.GetDiskNumberStart() < b.GetDiskNumberStart() ? -1 : 1;
        if (a.GetRelativeOffset() != b.GetRelativeOffset())
            return a.GetRelativeOffset() < b.GetRelativeOffset() ? -1 : 1;
        return 0;
    }
}
