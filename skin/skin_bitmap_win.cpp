/*
 * Copies pixels between TSkinPixels and 24-bit TBitmap scan lines, in both directions, with the
 * same byte mapping.
 */
#include "skin/skin_bitmap_win.h"

#include <cstring>

#include "skin/skin_cache_parts.h"

void AssignPixels(TBitmap* bitmap, const TSkinPixels& pixels) {
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(pixels.Width, pixels.Height);
    for (int y = 0; y < pixels.Height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
        for (int x = 0; x < pixels.Width; ++x) {
            // Byte 3x takes bits 16-23 of the value, 3x+1 bits 8-15, 3x+2 bits 0-7; the top byte
            // is dropped, so a round trip keeps the low 24 bits.
            uint32_t c = pixels.At(x, y);
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
    }
}

std::unique_ptr<TBitmap> BitmapFromPixels(const TSkinPixels& pixels) {
    auto bitmap = std::make_unique<TBitmap>();
    AssignPixels(bitmap.get(), pixels);
    return bitmap;
}

TSkinPixels PixelsFromBitmap(TBitmap* bitmap) {
    if (!bitmap || bitmap->Empty()) return TSkinPixels();
    TBitmap copy;
    // The format change is made on a copy so that the caller's bitmap stays as it was.
    copy.Assign(bitmap);
    copy.SetPixelFormat(pf24bit);
    TSkinPixels pixels(copy.GetWidth(), copy.GetHeight());
    for (int y = 0; y < pixels.Height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(copy.ScanLine(y));
        for (int x = 0; x < pixels.Width; ++x)
            pixels.At(x, y) = row[3 * x + 2] | (uint32_t(row[3 * x + 1]) << 8) | (uint32_t(row[3 * x]) << 16);
    }
    return pixels;
}

TSkinPixels PixelsFromBitmap(TBitmap* bitmap, TLoadBudget& budget) {
    if (!bitmap || bitmap->Empty()) return TSkinPixels();
    // The charge comes before any copy is made, so a picture past the budget is refused unread.
    budget.Charge(PictureReadCost(bitmap->GetWidth(), bitmap->GetHeight()));
    return PixelsFromBitmap(bitmap);
}
