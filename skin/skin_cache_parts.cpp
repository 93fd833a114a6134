/*
 * Builds the scroll-bar, tab, progress-bar and track-bar pictures from a skin's pictures. Each
 * helper charges the budget before it makes anything: Copied and Turned for working copies, Slice
 * for a cut, and Kept for the 24-bit bitmap a cache keeps. BuildSkinLoadParts reads the pictures
 * and colours from the container and feeds them through the builders. Everything is charged to the
 * container's own budget.
 */
#include "skin/skin_cache_parts.h"

#include <utility>

#include "skin/skin_keys.h"

uint64_t WorkingCopyCost(int width, int height) {
    // Non-positive sizes cost nothing, and the 64-bit product cannot overflow: 10 x 3 pixels cost
    // 120.
    return width <= 0 || height <= 0 ? 0 : uint64_t(width) * uint64_t(height) * 4;
}

uint64_t Bitmap24Cost(int width, int height) {
    // Rows are padded to 4 bytes: width 10 needs 30 bytes, padded to 32, so a height of 3 costs
    // 96, and PictureReadCost(10, 3) is 96 + 120 = 216.
    return width <= 0 || height <= 0 ? 0 : uint64_t(TBmpImage::BmpStride(width, 24)) * uint64_t(height);
}

uint64_t PictureReadCost(int width, int height) { return Bitmap24Cost(width, height) + WorkingCopyCost(width, height); }

namespace {

// A part a cache keeps: charged for the bitmap the cache makes of it.
TSkinPixels Kept(TSkinPixels part, TLoadBudget& budget) {
    budget.Charge(Bitmap24Cost(part.Width, part.Height));
    return part;
}

TSkinPixels Copied(const TSkinPixels& source, TLoadBudget& budget) {
    budget.Charge(WorkingCopyCost(source.Width, source.Height));
    return source;
}

// A copy turned: the copy, and the picture the turn makes.
TSkinPixels Turned(const TSkinPixels& source, void (*turn)(TSkinPixels&), TLoadBudget& budget) {
    budget.Charge(2 * WorkingCopyCost(source.Width, source.Height));
    TSkinPixels turned = source;
    turn(turned);
    return turned;
}

TSkinPixels Slice(const TSkinPixels& source, int n, int k, TLoadBudget& budget) {
    // One nth of the width, by integer division: a source 10 wide cut in 3 is charged as 3 wide.
    budget.Charge(WorkingCopyCost(source.Width / n, source.Height));
    TSkinPixels slice;
    ExtractSlice(&source, slice, n, k);
    return slice;
}

}  // namespace

TScrollBarParts BuildScrollBarParts(const TSkinPixels& up, const TSkinPixels& down, const TSkinPixels* thumb,
                                    int32_t transparent, int32_t scrollColor, int32_t scrollRgb, TLoadBudget& budget) {
    TScrollBarParts parts;
    TSkinPixels arrows[6];
    // Slices 1-3 of the up picture fill 0-2 and of the down picture fill 3-5; a missing picture
    // leaves empty parts, which cost nothing.
    for (int k = 1; k <= 3; ++k) {
        if (!up.Empty()) arrows[k - 1] = Slice(up, 3, k, budget);
        if (!down.Empty()) arrows[k + 2] = Slice(down, 3, k, budget);
    }
    for (int i = 0; i < 6; ++i) {
        // Without a thumb picture the arrows keep their own colours.
        if (thumb) ReplaceColor(arrows[i], transparent, scrollRgb);
        // The turned copy is made before the move below empties arrows[i].
        parts.HorzArrows[i] = Kept(Turned(arrows[i], RotateLeft90, budget), budget);
        parts.VertArrows[i] = Kept(std::move(arrows[i]), budget);
    }
    if (!thumb) return parts;

    parts.WholeThumb = IsWholeThumb(thumb, scrollColor);
    if (parts.WholeThumb) {
        parts.WholeV = Kept(Copied(*thumb, budget), budget);
        parts.WholeH = Kept(Turned(*thumb, RotateLeft90, budget), budget);
    }
    const TThumbRows rows = ScrollThumbRows(thumb->Height);
    // The thumb's pieces are charged by their row heights before CutScrollThumb makes them; only
    // the first five are kept.
    for (const TThumbPiece& piece : rows.Pieces) budget.Charge(WorkingCopyCost(thumb->Width, piece.Height));
    std::vector<TSkinPixels> pieces = CutScrollThumb(*thumb);
    for (size_t i = 0; i < pieces.size() && i < 5; ++i) {
        ReplaceColor(pieces[i], transparent, scrollRgb);
        parts.HorzThumbs[i] = Kept(Turned(pieces[i], RotateLeft90, budget), budget);
        parts.VertThumbs[i] = Kept(std::move(pieces[i]), budget);
    }
    return parts;
}

TTabParts BuildTabParts(const TSkinPixels& line, const TSkinPixels& tabs, TLoadBudget& budget) {
    TTabParts parts;
    TSkinPixels sources[3];
    sources[0] = Copied(line, budget);
    if (!tabs.Empty()) {
        sources[1] = Slice(tabs, 2, 2, budget);   // the tab that is not selected
        sources[2] = Slice(tabs, 2, 1, budget);   // the selected tab
    }
    for (int s = 0; s < 3; ++s) {
        // The three turns read sources[s] before the unturned part takes it by move.
        parts.Pictures[4 * s + 1] = Kept(Turned(sources[s], RotateLeft90, budget), budget);
        parts.Pictures[4 * s + 2] = Kept(Turned(sources[s], Rotate180, budget), budget);
        parts.Pictures[4 * s + 3] = Kept(Turned(sources[s], RotateRight90, budget), budget);
        parts.Pictures[4 * s] = Kept(std::move(sources[s]), budget);
    }
    return parts;
}

TProgressBarParts BuildProgressBarParts(const TSkinPixels (&pieces)[4], TLoadBudget& budget) {
    TProgressBarParts parts;
    for (int i = 0; i < 4; ++i) {
        parts.Vert[i] = Kept(Turned(pieces[i], RotateLeft90, budget), budget);
        parts.Horz[i] = Kept(Copied(pieces[i], budget), budget);
    }
    return parts;
}

void RecolourTrackBar(TSkinPixels& trackBar, int32_t transparent, int32_t formRgb, TLoadBudget& budget) {
    budget.Charge(Bitmap24Cost(trackBar.Width, trackBar.Height));
    ReplaceColor(trackBar, transparent, formRgb);
}

TSkinLoadParts BuildSkinLoadParts(TSk2SkinData& skin) {
    TLoadBudget& budget = skin.Budget;
    auto picture = [&](TSkinBitmapKey key) {
        const TBmpImage* image = skin.FindBitmap(SkinKeyName(kgBitmap, key));
        // Missing or non-positive pictures come back empty and are not charged.
        if (!image || image->Width <= 0 || image->Height <= 0) return TSkinPixels();
        budget.Charge(PictureReadCost(image->Width, image->Height));
        return PixelsFromBmp(*image);
    };
    auto colour = [&](TSkinColorKey key) { return skin.GetInteger(SkinKeyName(kgColor, key)); };
    // A system colour (its top byte set) has no RGB value outside the window system.
    auto rgb = [](int32_t c) { return c < 0 ? -1 : c; };

    TSkinLoadParts parts;
    const int32_t transparent = colour(SKIN2_TRANSCOLOR);
    const int32_t form = colour(SKIN2_FORMCOLOR);
    // The track bar is built only when both colours are present.
    if (transparent != -1 && form != -1) {
        parts.TrackBar = picture(SKIN2_TRACKBAR);
        if (!parts.TrackBar.Empty()) RecolourTrackBar(parts.TrackBar, transparent, rgb(form), budget);
    }

    const int32_t scroll = colour(SKIN2_SCROLLBARCOLOR);
    const TSkinPixels up = picture(SKIN2_SCROLLBARUPBUTTON), down = picture(SKIN2_SCROLLBARDOWNBUTTON);
    // Presence is what counts: a thumb bitmap with no pixels still passes an (empty) thumb, so the
    // arrows are recoloured.
    const bool hasThumb = skin.FindBitmap(SkinKeyName(kgBitmap, SKIN2_SCROLLBAR)) != nullptr;
    const TSkinPixels thumb = hasThumb ? picture(SKIN2_SCROLLBAR) : TSkinPixels();
    parts.ScrollBar = BuildScrollBarParts(up, down, hasThumb ? &thumb : nullptr, transparent, scroll, rgb(scroll), budget);

    TSkinPixels progress[4];
    for (int i = 0; i < 4; ++i) progress[i] = picture(static_cast<TSkinBitmapKey>(SKIN2_PROGRESSBAR1 + i));
    parts.ProgressBar = BuildProgressBarParts(progress, budget);

    parts.Tabs = BuildTabParts(picture(SKIN2_TABCONTROLLINE), picture(SKIN2_TABCONTROL), budget);
    return parts;
}
