/*
 * Builds the skin's cached scroll-bar, tab and progress-bar bitmaps from the current skin's
 * pictures, and paints a skinned scroll bar from them. Each Rebuild reads its pictures as pixels
 * against the loaded skin's budget and has the Build* helpers cut them into pieces. It makes every
 * bitmap into local arrays first and only then moves them into the members, so a failure part-way
 * leaves the old set. Without a skin, the sets end up empty. PaintSkinScrollBar fetches the scroll
 * set from the engine on each call.
 */
#include "skin/skin_res_win.h"

#include "skin/skin_bitmap_win.h"
#include "skin/skin_cache_parts.h"
#include "skin/skin_engine_intf.h"
#include "skin/skin_utils_win.h"

namespace {

TSkinCacheBitmap Cached(const TSkinPixels& pixels) {
    // An empty piece caches as nullptr, which the getters pass on and the painters skip.
    return pixels.Empty() ? nullptr : BitmapFromPixels(pixels);
}

template <size_t N>
void CacheAll(std::array<TSkinCacheBitmap, N>& set, const TSkinPixels (&parts)[N]) {
    // The array of pieces and the array of bitmaps share the length N, fixed at compile time.
    for (size_t i = 0; i < N; ++i) set[i] = Cached(parts[i]);
}

// The skin being loaded: its file reader, which holds the load's budget; nullptr without a skin.
Tsk2SkinFileReader* LoadedSkin(TlumSkinReader* reader) { return reader ? reader->GetFileReader() : nullptr; }

}  // namespace

void TlumSkinScrollBtnRes::Clear() {
    // Resets every cached bitmap, along with the thumb width and the whole-thumb flag.
    for (auto* set : {&FVertArrows, &FHorzArrows})
        for (auto& b : *set) b.reset();
    for (auto* set : {&FVertThumbs, &FHorzThumbs})
        for (auto& b : *set) b.reset();
    FWholeV.reset();
    FWholeH.reset();
    FThumbWidth = 0;
    FWholeThumb = false;
}

// Each cache makes all its new bitmaps before it lets go of the old ones: a load that fails
// half-way leaves it as it was.
void TlumSkinScrollBtnRes::Rebuild() {
    Tsk2SkinFileReader* skin = LoadedSkin(FReader);
    // No skin, or one not loaded, clears the cache instead of building it.
    if (!skin || !FReader->GetLoaded()) return Clear();
    TLoadBudget& budget = skin->Budget();
    const int32_t transparent = FReader->GetSkinColor(SKIN2_TRANSCOLOR);
    const TColor scrollColor = FReader->GetSkinColor(SKIN2_SCROLLBARCOLOR);
    // -1 stays -1, so a missing scroll colour matches nothing; any other colour, system ones
    // included, becomes plain RGB.
    const int32_t scrollRgb = scrollColor == -1 ? -1 : static_cast<int32_t>(ColorToRGB(scrollColor));
    const TSkinPixels up = PixelsFromBitmap(FReader->GetSkinBitmap(SKIN2_SCROLLBARUPBUTTON), budget);
    const TSkinPixels down = PixelsFromBitmap(FReader->GetSkinBitmap(SKIN2_SCROLLBARDOWNBUTTON), budget);
    TBitmap* thumbBitmap = FReader->GetSkinBitmap(SKIN2_SCROLLBAR);
    const TSkinPixels thumb = PixelsFromBitmap(thumbBitmap, budget);
    // Passes nullptr when the skin has no thumb picture, rather than an empty picture.
    const TScrollBarParts parts =
        BuildScrollBarParts(up, down, thumbBitmap ? &thumb : nullptr, transparent, scrollColor, scrollRgb, budget);
    std::array<TSkinCacheBitmap, 6> vertArrows, horzArrows;
    std::array<TSkinCacheBitmap, 5> vertThumbs, horzThumbs;
    CacheAll(vertArrows, parts.VertArrows);
    CacheAll(horzArrows, parts.HorzArrows);
    CacheAll(vertThumbs, parts.VertThumbs);
    CacheAll(horzThumbs, parts.HorzThumbs);
    TSkinCacheBitmap wholeV = Cached(parts.WholeV), wholeH = Cached(parts.WholeH);
    // The members change only from here on, after every new bitmap has been made.
    FVertArrows = std::move(vertArrows);
    FHorzArrows = std::move(horzArrows);
    FVertThumbs = std::move(vertThumbs);
    FHorzThumbs = std::move(horzThumbs);
    FWholeV = std::move(wholeV);
    FWholeH = std::move(wholeH);
    FWholeThumb = parts.WholeThumb;
    // The thumb width is the width of the first vertical thumb piece, or 0 without one.
    FThumbWidth = FVertThumbs[0] ? FVertThumbs[0]->GetWidth() : 0;
}

void TlumSkinTabRes::Rebuild() {
    // A reader that is not loaded has no pictures: every piece is empty.
    Tsk2SkinFileReader* skin = LoadedSkin(FReader);
    if (!skin) {
        for (auto& b : FBitmaps) b.reset();
        return;
    }
    TLoadBudget& budget = skin->Budget();
    const TSkinPixels line = PixelsFromBitmap(FReader->GetSkinBitmap(SKIN2_TABCONTROLLINE), budget);
    const TSkinPixels tabs = PixelsFromBitmap(FReader->GetSkinBitmap(SKIN2_TABCONTROL), budget);
    const TTabParts parts = BuildTabParts(line, tabs, budget);
    std::array<TSkinCacheBitmap, 12> built;
    CacheAll(built, parts.Pictures);
    FBitmaps = std::move(built);
}

void TlumSkinProgressBarRes::Rebuild() {
    Tsk2SkinFileReader* skin = LoadedSkin(FReader);
    // Left empty when there is no loaded skin, so the same moves below clear the cache.
    std::array<TSkinCacheBitmap, 4> horz, vert;
    if (skin && FReader->GetLoaded()) {
        TLoadBudget& budget = skin->Budget();
        TSkinPixels pieces[4];
        // Reads the four progress-bar pictures from four consecutive key indices, starting at
        // SKIN2_PROGRESSBAR1.
        for (int i = 0; i < 4; ++i)
            pieces[i] = PixelsFromBitmap(FReader->GetSkinBitmap(static_cast<uint8_t>(SKIN2_PROGRESSBAR1 + i)), budget);
        const TProgressBarParts parts = BuildProgressBarParts(pieces, budget);
        CacheAll(horz, parts.Horz);
        CacheAll(vert, parts.Vert);
    }
    FHorz = std::move(horz);
    FVert = std::move(vert);
    // The widths of the first and last horizontal pieces, or 0 when absent.
    FWidth1 = FHorz[0] ? FHorz[0]->GetWidth() : 0;
    FWidth4 = FHorz[3] ? FHorz[3]->GetWidth() : 0;
}

namespace {

// The piece (less its first rows or columns) copied onto the whole destination, stretched to
// it: the thumb is as wide as the bar, whatever width the skin's pieces have.
void CopyWhole(TCanvas* canvas, TBitmap* piece, const TRect& dest, int skipRows, int skipCols) {
    if (!piece) return;
    // The source skips the first skipRows rows and skipCols columns; CopyRect stretches what is
    // left over dest.
    const TRect source(skipCols, skipRows, piece->GetWidth(), piece->GetHeight());
    if (source.IsEmpty() || dest.IsEmpty()) return;
    canvas->CopyRect(dest, piece->GetCanvas(), source);
}

// A thumb too short for its middle gives an upside-down span: nothing to draw there.
void Stretch(TCanvas* canvas, TBitmap* piece, const TRect& dest) {
    if (piece && !dest.IsEmpty()) StretchDrawBitmap(piece, canvas, dest);
}

}  // namespace

void PaintSkinScrollBar(TCanvas* canvas, TlumSkinEngineIntf* engine, const TRect& r, const TRect& t,
                        bool withThumb, bool vertical) {
    // Nothing is drawn without a canvas, an engine or its scroll set.
    if (!canvas || !engine || !engine->GetScrollBtnRes()) return;
    TlumSkinScrollBtnRes& res = *engine->GetScrollBtnRes();
    FillRectColor(canvas, r, engine->GetSkinColor(SKIN2_SCROLLBARCOLOR));
    if (vertical) {
        // The arrows are square, as long as the bar is wide: a 17-wide vertical bar gets arrows
        // over rows Top..Top + 17 and Bottom - 17..Bottom.
        Stretch(canvas, res.GetVertArrow(1), TRect(r.Left, r.Top, r.Right, r.Top + r.Width()));
        Stretch(canvas, res.GetVertArrow(4), TRect(r.Left, r.Bottom - r.Width(), r.Right, r.Bottom));
    } else {
        Stretch(canvas, res.GetHorzArrow(1), TRect(r.Left, r.Top, r.Left + r.Height(), r.Bottom));
        Stretch(canvas, res.GetHorzArrow(4), TRect(r.Right - r.Height(), r.Top, r.Right, r.Bottom));
    }
    // Without a thumb, only the background and arrows are drawn.
    if (!withThumb) return;
    const int d = vertical ? t.Height() : t.Width();
    // m is the thumb's length less 3 pixels at each end, the room left for the middle pieces.
    const int m = d - 6;
    // A whole-thumb skin draws its single picture in three parts, but only on thumbs longer than
    // 15 pixels; shorter ones fall through to the pieces.
    if (res.GetWholeThumb() && d > 15) {
        if (vertical)
            DrawThreePartV(res.GetWholeThumbV(), canvas, t, 0);
        else
            DrawThreePartH(res.GetWholeThumbH(), canvas, t, 0, false);
        return;
    }
    auto piece = [&](int i) { return vertical ? res.GetVertThumb(i) : res.GetHorzThumb(i); };
    auto extent = [&](TBitmap* b) { return b ? (vertical ? b->GetHeight() : b->GetWidth()) : 0; };
    // Along the bar: a span [from, to) as a rectangle across the whole thumb.
    auto span = [&](int from, int to) {
        return vertical ? TRect(t.Left, from, t.Right, to) : TRect(from, t.Top, to, t.Bottom);
    };
    const int start = vertical ? t.Top : t.Left, end = vertical ? t.Bottom : t.Right;
    TBitmap* first = piece(1);
    TBitmap* last = piece(5);
    CopyWhole(canvas, first, span(start, start + extent(first)), 0, 0);
    // When the last piece is longer than half the thumb, its first skip rows or columns are
    // dropped and the rest is stretched over its full length at the end: d = 20 and a 14-long
    // piece give skip = 4.
    const int skip = std::max(0, extent(last) - d / 2);
    CopyWhole(canvas, last, span(end - extent(last), end), vertical ? skip : 0, vertical ? 0 : skip);
    // Drawn after the end pieces, so where those reach past 3 pixels the middle pieces cover them.
    TBitmap* middle = piece(3);
    // A middle piece as long as the room, or longer, is stretched over that room on its own.
    if (extent(middle) >= m) {
        Stretch(canvas, middle, span(start + 3, end - 3));
        return;
    }
    // Otherwise the middle piece is centred unscaled and pieces 2 and 4 stretch over the gaps. For
    // d = 40 and a 10-long middle, m = 34 and e = 12: the middle lies at start + 15..25, piece 2
    // covers start + 3..15, and piece 4 runs from start + 25 to end - 3.
    const int e = (m - extent(middle)) / 2;
    CopyWhole(canvas, middle, span(start + e + 3, start + e + 3 + extent(middle)), 0, 0);
    Stretch(canvas, piece(4), span(start + e + 3 + extent(middle), end - 3));
    Stretch(canvas, piece(2), span(start + 3, start + e + 3));
}
