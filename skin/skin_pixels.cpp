/*
 * Converts BMP images into a top-row-first grid of 0x00BBGGRR colours and back into 24-bit
 * bitmaps, and reshapes that grid for the skin: equal-width slices, row copies, quarter and half
 * turns, colour swaps, the five pieces of a scroll thumb and the rectangles of a window region.
 * Every step works on plain TSkinPixels values, so a picture is read once, reworked in memory and
 * turned back into a bitmap as a separate step.
 */
#include "skin/skin_pixels.h"

#include <algorithm>

namespace {

uint32_t FromRgbQuad(uint32_t rgb) {   // 0x00RRGGBB -> 0x00BBGGRR
    // Swaps the lowest and highest bytes, so a palette entry 0x00112233 becomes 0x00332211 and red
    // lands in the low byte, as Windows colour values expect.
    return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Scales a masked field to 8 bits.
uint32_t MaskedByte(uint32_t value, uint32_t mask) {
    // A zero mask has no field, and the shift loop below, which stops at the mask's lowest set
    // bit, would never end; it yields 0 instead.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The field's largest value maps to 255: with the mask 0x7C00 the shift is 10 and max is 31,
    // so a field of 31 gives 255 and a field of 16 gives 16 * 255 / 31 = 131.
    uint32_t max = mask >> shift;
    return ((value & mask) >> shift) * 255 / max;
}

// Reads pixel x of one stored row and returns it as 0x00BBGGRR; the caller picks the row.
uint32_t PixelAt(const TBmpImage& image, const uint8_t* row, int x) {
    switch (image.BitCount) {
    case 1:
    case 4:
    case 8: {
        unsigned bits = image.BitCount;
        unsigned bitPos = unsigned(x) * bits;
        // Indexed pixels are packed from the high bits of each byte: at 4 bits, x = 2 reads the
        // high nibble of byte 1 (shift 8 - 4 - 0 = 4) and x = 3 reads its low nibble. An index
        // past the palette yields black (0).
        unsigned index = (row[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        return index < image.Palette.size() ? FromRgbQuad(image.Palette[index]) : 0;
    }
    case 16: {
        uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
        // Compression 3 takes the bit-field masks from the image; otherwise the 16-bit layout is
        // 5-5-5 with red in the highest field.
        bool fields = image.Compression == 3;
        uint32_t r = MaskedByte(v, fields ? image.Masks[0] : 0x7C00), g = MaskedByte(v, fields ? image.Masks[1] : 0x03E0),
                 b = MaskedByte(v, fields ? image.Masks[2] : 0x001F);
        return r | (g << 8) | (b << 16);
    }
    // 24-bit rows store blue, green and red in that order, so the bytes are swapped into
    // 0x00BBGGRR.
    case 24: return row[3 * x + 2] | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x]) << 16);
    default: {
        // Any other bit count is read as four bytes per pixel; without bit-field masks the fourth
        // byte is ignored.
        const uint8_t* p = row + 4 * x;
        if (image.Compression == 3) {
            uint32_t v = p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
            return MaskedByte(v, image.Masks[0]) | (MaskedByte(v, image.Masks[1]) << 8) |
                   (MaskedByte(v, image.Masks[2]) << 16);
        }
        return p[2] | (uint32_t(p[1]) << 8) | (uint32_t(p[0]) << 16);
    }
    }
}

}  // namespace

// Negative sizes become 0, giving an empty picture; every pixel starts at fill.
TSkinPixels::TSkinPixels(int width, int height, uint32_t fill)
    : Width(std::max(width, 0)), Height(std::max(height, 0)), Colors(size_t(Width) * Height, fill) {}

TSkinPixels PixelsFromBmp(const TBmpImage& image) {
    TSkinPixels pixels(image.Width, image.Height);
    const uint32_t stride = image.Stride();
    for (int y = 0; y < pixels.Height; ++y) {
        // A bottom-up bitmap stores its top row last, so picture row y reads stored row Height - 1
        // - y; in a 10-row bottom-up image, row 0 comes from stored row 9.
        int stored = image.TopDown ? y : pixels.Height - 1 - y;
        const uint8_t* row = image.Bits.data() + size_t(stored) * stride;
        for (int x = 0; x < pixels.Width; ++x) pixels.At(x, y) = PixelAt(image, row, x);
    }
    return pixels;
}

TBmpImage BmpFromPixels(const TSkinPixels& pixels) {
    TBmpImage image;
    image.Width = pixels.Width;
    image.Height = pixels.Height;
    image.BitCount = 24;
    const uint32_t stride = image.Stride();
    // Zero-filled, so any bytes past 3 * Width in each stride-long row are defined.
    image.Bits.assign(size_t(stride) * pixels.Height, 0);
    for (int y = 0; y < pixels.Height; ++y) {
        // Written bottom-up: picture row 0 goes to the last stored row, and each colour is split
        // into blue, green and red bytes.
        uint8_t* row = image.Bits.data() + size_t(pixels.Height - 1 - y) * stride;
        for (int x = 0; x < pixels.Width; ++x) {
            uint32_t c = pixels.At(x, y);
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
    }
    return image;
}

void ExtractSlice(const TSkinPixels* source, TSkinPixels& target, int n, int k) {
    // Without a source, the target is left untouched.
    if (!source) return;
    if (n <= 0 || k < 1 || k > n) {
        target = TSkinPixels();
        return;
    }
    // Integer division drops leftover columns: a 100-wide source cut into 3 gives 33-wide cells,
    // with cell 3 covering columns 66..98 and column 99 unused.
    const int width = source->Width / n, left = (k - 1) * width;
    TSkinPixels slice(width, source->Height);
    for (int y = 0; y < slice.Height; ++y)
        for (int x = 0; x < width; ++x) slice.At(x, y) = source->At(left + x, y);
    target = std::move(slice);
}

TSkinPixels CopyRows(const TSkinPixels& source, int first, int count) {
    // A negative count gives an empty picture through the constructor; rows outside the source
    // keep the constructor's white fill.
    TSkinPixels rows(source.Width, count);
    for (int y = 0; y < rows.Height; ++y)
        if (first + y >= 0 && first + y < source.Height)
            for (int x = 0; x < rows.Width; ++x) rows.At(x, y) = source.At(x, first + y);
    return rows;
}

void RotateLeft90(TSkinPixels& pixels) {
    // The turned picture swaps width and height. In a 3 x 2 picture, pixel (0, 0) lands at (0, 2),
    // the bottom-left of the 2 x 3 result: a counter-clockwise turn.
    TSkinPixels turned(pixels.Height, pixels.Width);
    for (int y = 0; y < pixels.Height; ++y)
        for (int x = 0; x < pixels.Width; ++x) turned.At(y, pixels.Width - 1 - x) = pixels.At(x, y);
    pixels = std::move(turned);
}

// Reversing the row-major array maps index y * W + x to (H - 1 - y) * W + (W - 1 - x), which is
// the half turn, done in place.
void Rotate180(TSkinPixels& pixels) { std::reverse(pixels.Colors.begin(), pixels.Colors.end()); }

void RotateRight90(TSkinPixels& pixels) {
    // Clockwise: in a 3 x 2 picture, pixel (0, 0) lands at (1, 0), the top-right of the 2 x 3
    // result.
    TSkinPixels turned(pixels.Height, pixels.Width);
    for (int y = 0; y < pixels.Height; ++y)
        for (int x = 0; x < pixels.Width; ++x) turned.At(pixels.Height - 1 - y, x) = pixels.At(x, y);
    pixels = std::move(turned);
}

void ReplaceColor(TSkinPixels& pixels, int32_t from, int32_t to) {
    if (from < 0 || from > 0xFFFFFF) return;   // a missing colour matches nothing
    // Only the low 24 bits of to are kept, so a to of -1 writes 0xFFFFFF.
    for (uint32_t& c : pixels.Colors)
        if (c == static_cast<uint32_t>(from)) c = static_cast<uint32_t>(to) & 0xFFFFFF;
}

TThumbRows ScrollThumbRows(int h) {
    // Clips a wanted span of rows to [0, h) for the rows actually copied, while Height keeps the
    // wanted size, so the piece keeps its full height even on a shorter bitmap.
    auto clipped = [h](int first, int height) {
        int from = std::clamp(first, 0, std::max(h, 0)), to = std::clamp(first + height, 0, std::max(h, 0));
        return TThumbPiece{from, std::max(to - from, 0), height};
    };
    TThumbRows rows;
    rows.Pieces[0] = clipped(0, 3);
    rows.Pieces[4] = clipped(h - 3, 3);
    // The three middle pieces each take a third of the rows left after the 3-row ends, and piece 2
    // also takes the remainder. For h = 33, f is 9 and the pieces start at rows 0, 4, 13, 21 and
    // 30; for h = 34, piece 2 grows to 10 rows.
    const int f = (h - 6) / 3;
    if (f > 0) {
        rows.Pieces[1] = clipped(4, f);
        rows.Pieces[2] = clipped(f + 4, h - 2 * f - 6);
        rows.Pieces[3] = clipped(h - f - 3, f);
    } else {
        for (int i = 1; i <= 3; ++i) rows.Pieces[i] = TThumbPiece{0, 0, 1};
    }
    return rows;
}

std::vector<TSkinPixels> CutScrollThumb(const TSkinPixels& thumb) {
    TThumbRows rows = ScrollThumbRows(thumb.Height);
    std::vector<TSkinPixels> pieces;
    for (const TThumbPiece& piece : rows.Pieces) {
        // Each piece starts white, then its first Count rows are copied from thumb row First
        // onward; rows beyond Count stay white.
        TSkinPixels cut(thumb.Width, piece.Height);
        for (int y = 0; y < piece.Count; ++y)
            for (int x = 0; x < thumb.Width; ++x) cut.At(x, y) = thumb.At(x, piece.First + y);
        pieces.push_back(std::move(cut));
    }
    return pieces;
}

bool IsWholeThumb(const TSkinPixels* thumb, int32_t scrollBarColor) {
    // Contains guards the pixel read on a thumb narrower than 2 columns.
    return thumb && scrollBarColor == 0xCBCBCB && thumb->Height == 33 && thumb->Contains(1, 10) &&
           thumb->At(1, 10) == 0xB23901;
}

namespace {

// One band of a border bitmap: whole rows above and below the scanned band, opaque runs within.
// False, with the band left unfinished, once the rectangles pass maxRects.
bool AddBandRects(std::vector<TRect>& rects, const TSkinPixels& bitmap, int minY, int maxY, int32_t transparent,
                  int width, int shift, size_t maxRects) {
    const int h = bitmap.Height;
    // A minimum of -1 starts the band at the top; a minimum not below the maximum runs the band to
    // the bottom.
    int first = minY == -1 ? 0 : minY;
    int end = minY >= maxY ? h : maxY + 1;
    first = std::clamp(first, 0, h);   // band limits outside the bitmap are clamped to it
    end = std::clamp(end, first, h);
    // Rows above the band become one full-width rectangle, moved down by shift to where the
    // picture sits in the window.
    if (first >= 1) rects.push_back(TRect(0, shift, width, shift + first));
    for (int y = first; y < end; ++y) {
        int x = 0;
        while (x < bitmap.Width) {
            // Each run of non-transparent pixels in a row becomes one rectangle one row high: a
            // row T T O O O T gives x 2..5.
            if (static_cast<int32_t>(bitmap.At(x, y)) == transparent) {
                ++x;
                continue;
            }
            int start = x;
            while (x < bitmap.Width && static_cast<int32_t>(bitmap.At(x, y)) != transparent) ++x;
            // Checked before each run is added, so the band stops at exactly maxRects.
            if (rects.size() >= maxRects) return false;
            rects.push_back(TRect(start, shift + y, x, shift + y + 1));
        }
    }
    // Rows below the band become one full-width rectangle again.
    if (end < h) rects.push_back(TRect(0, shift + end, width, shift + h));
    return true;
}

}  // namespace

std::vector<TRect> WindowRegionRects(const TRegionSpec& s) {
    std::vector<TRect> rects;
    // A picture that is missing, or not marked as needing a region, adds no runs, and its height
    // then counts as 0.
    const bool caption = s.CaptionNeedsRegion && s.Caption;
    const bool bottom = s.BottomNeedsRegion && s.Bottom;
    const int t = caption ? s.Caption->Height : 0;
    const int b = bottom ? s.Bottom->Height : 0;
    bool within = !caption ||
                  AddBandRects(rects, *s.Caption, s.CaptionMinY, s.CaptionMaxY, s.TransparentColor, s.Width, 0, s.MaxRects);
    // The part between caption and bottom is always solid.
    rects.push_back(TRect(0, t, s.Width, s.Height - b));
    // The bottom's runs are added only when the caption stayed within the limit; otherwise the
    // whole rectangle is returned anyway.
    if (!bottom)
        rects.push_back(TRect(0, s.Height - b, s.Width, s.Height));
    else if (within)
        within = AddBandRects(rects, *s.Bottom, s.BottomMinY, s.BottomMaxY, s.TransparentColor, s.Width, s.Height - b,
                              s.MaxRects);
    // The final count is checked as well, since the full-width rectangle added after a band's runs
    // may push past the limit.
    if (!within || rects.size() > s.MaxRects) return {TRect(0, 0, s.Width, s.Height)};
    return rects;
}
