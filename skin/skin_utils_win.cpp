/*
 * Gathers helpers shared by the skins: late-bound user32 entry points, OS version flags, system
 * fonts, colour and bitmap operations, GDI fills, frames and arrows, sliced skin bitmaps, window
 * regions, and form and work-area queries. The three user32 entry points are bound on first call,
 * through a lookup that SetProcLookup can set or else from User32.dll, and they share one failure
 * flag. Sliced drawing gets its piece rectangles from the layout helpers and blits each piece,
 * keyed by the transparent colour where asked. Bitmap operations copy the bitmap to a pixel
 * buffer, change the buffer and write it back. A window region is built from batches of rectangles
 * that are joined two at a time.
 */
#include "skin/skin_utils_win.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "classlib/gui/application.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/handles.h"
#include "skin/skin_bitmap_win.h"
#include "skin/skin_engine_intf.h"
#include "skin/skin_keys.h"
#include "skin/skin_layout.h"
#include "skin/skin_pixels.h"

namespace LUMSkinUtils {
namespace {

// Process-wide binding state: the optional lookup, the loaded library, one cached pointer per
// entry point and the shared failure flag.
struct TBindings {
    TProcLookup Lookup;
    HMODULE User32 = nullptr;
    FARPROC ScrollBarInfo = nullptr, ComboBoxInfo = nullptr, Ancestor = nullptr;
    bool Failed = false;
    ~TBindings() {
        // The library loaded by Bind is freed when this static object is destroyed at exit.
        if (User32) FreeLibrary(User32);
    }
};

TBindings& Bindings() {
    static TBindings bindings;
    return bindings;
}

// The entry point, bound on first use; nullptr (and every later call refused) when missing.
FARPROC Bind(FARPROC& slot, const char* name) {
    TBindings& b = Bindings();
    // Once any entry point has failed to bind, every Bind returns nullptr, even for entry points
    // bound earlier, until SetProcLookup resets the flag.
    if (b.Failed) return nullptr;
    if (!slot) {
        // A lookup set by SetProcLookup is used instead of loading User32.dll.
        if (b.Lookup) {
            slot = b.Lookup(name);
        } else {
            // The library is loaded at most once and then kept; a failed load leaves the slot null
            // and so sets the failure flag.
            if (!b.User32) b.User32 = LoadLibraryA("User32.dll");
            slot = b.User32 ? GetProcAddress(b.User32, name) : nullptr;
        }
        if (!slot) b.Failed = true;
    }
    return slot;
}

}  // namespace

void SetProcLookup(TProcLookup lookup) {
    TBindings& b = Bindings();
    b.Lookup = std::move(lookup);
    // The cached pointers are dropped so that each wrapper binds again through the new lookup on
    // its next call; a loaded User32 stays loaded.
    b.ScrollBarInfo = b.ComboBoxInfo = b.Ancestor = nullptr;
    b.Failed = false;
}

BOOL GetScrollBarInfo(HWND window, LONG objectId, PSCROLLBARINFO info) {
    using TProc = BOOL(WINAPI*)(HWND, LONG, PSCROLLBARINFO);
    FARPROC p = Bind(Bindings().ScrollBarInfo, "GetScrollBarInfo");
    // Returns FALSE without calling anything when the entry point could not be bound; GetAncestor
    // returns nullptr in that case.
    return p ? reinterpret_cast<TProc>(p)(window, objectId, info) : FALSE;
}

BOOL GetComboBoxInfo(HWND window, PCOMBOBOXINFO info) {
    using TProc = BOOL(WINAPI*)(HWND, PCOMBOBOXINFO);
    FARPROC p = Bind(Bindings().ComboBoxInfo, "GetComboBoxInfo");
    return p ? reinterpret_cast<TProc>(p)(window, info) : FALSE;
}

HWND GetAncestor(HWND window, UINT flags) {
    using TProc = HWND(WINAPI*)(HWND, UINT);
    FARPROC p = Bind(Bindings().Ancestor, "GetAncestor");
    return p ? reinterpret_cast<TProc>(p)(window, flags) : nullptr;
}

}  // namespace LUMSkinUtils

namespace {

struct TOsFlags {
    bool Win95 = false, Vista = false;
    TOsFlags() {
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        // If the version cannot be read, both flags stay false.
        if (!GetVersionExA(&info)) return;
#pragma GCC diagnostic pop
        // Only exact versions count: 4.0 on the 9x platform for Win95 and 6.0 on NT for Vista, so
        // later versions set neither.
        Win95 = info.dwMajorVersion == 4 && info.dwMinorVersion == 0 && info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
        Vista = info.dwMajorVersion == 6 && info.dwMinorVersion == 0 && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
    }
};

const TOsFlags& OsFlags() {
    // The flags are read once, on first use.
    static const TOsFlags flags;
    return flags;
}

// The metrics as systems before Vista lay them out (no padded border field): accepted everywhere.
constexpr UINT kLegacyNonClientMetricsSize = offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth);

bool ReadNonClientMetrics(NONCLIENTMETRICSA& metrics) {
    // The structure is zeroed first, so any fields the short size does not cover stay zero.
    metrics = NONCLIENTMETRICSA{};
    metrics.cbSize = kLegacyNonClientMetricsSize;
    return SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, kLegacyNonClientMetricsSize, &metrics, 0) != FALSE;
}

// The font takes the description and keeps the handle (and frees it with its next change);
// a handle it refused is ours to delete.
void TakeFont(TFont* font, const LOGFONTA& description) {
    HFONT handle = CreateFontIndirectA(&description);
    // If no font can be created, the font is left unchanged.
    if (!handle) return;
    font->SetHandle(handle);
    if (font->GetHandle() != handle) DeleteObject(handle);
}

COLORREF Rgb(TColor color) { return ColorToRGB(color); }

// A solid fill without creating a brush.
void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    // DC_BRUSH takes its colour from the DC, so no brush is created or deleted, and the DC's
    // previous brush colour is put back afterwards.
    COLORREF old = SetDCBrushColor(dc, color);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
}

void FrameSolid(HDC dc, const RECT& r, COLORREF color) {
    COLORREF old = SetDCBrushColor(dc, color);
    FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(dc, old);
}

// One piece from source to dest (stretched when the sizes differ), optionally leaving
// the transparent colour's pixels alone.
void DrawPiece(HDC dest, const TRect& d, HDC source, const TRect& s, bool transparent, COLORREF key) {
    if (d.IsEmpty() || s.IsEmpty()) return;
    if (transparent) {
        // TransparentBlt stretches too, leaving the destination unchanged where the source has the
        // key colour.
        TransparentBlt(dest, d.Left, d.Top, d.Width(), d.Height(), source, s.Left, s.Top, s.Width(), s.Height(), key);
    } else {
        // COLORONCOLOR drops or repeats pixels without blending, so the stretched piece keeps the
        // skin's exact colours.
        int oldMode = SetStretchBltMode(dest, COLORONCOLOR);
        StretchBlt(dest, d.Left, d.Top, d.Width(), d.Height(), source, s.Left, s.Top, s.Width(), s.Height(), SRCCOPY);
        SetStretchBltMode(dest, oldMode);
    }
}

void DrawPieces(TBitmap* bitmap, TCanvas* canvas, const std::vector<TSkinPiece>& pieces, bool transparent,
                TColor key) {
    if (pieces.empty()) return;
    HDC dest = canvas->GetHandle();
    HDC source = bitmap->GetCanvas()->GetHandle();
    // A key of -1 turns keying off even when transparency is asked for.
    const bool keyed = transparent && key != -1;
    for (const TSkinPiece& p : pieces) DrawPiece(dest, p.Dest, source, p.Source, keyed, keyed ? Rgb(key) : 0);
}

bool Drawable(TBitmap* bitmap, TCanvas* canvas) { return bitmap && canvas && !bitmap->Empty(); }

void Triangle(TCanvas* canvas, const POINT (&points)[3], COLORREF color) {
    HDC dc = canvas->GetHandle();
    // Pen and brush are both the DC's own, set to one colour so the outline and fill match; all
    // four settings are restored afterwards.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(DC_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DC_BRUSH));
    COLORREF oldPenColor = SetDCPenColor(dc, color), oldBrushColor = SetDCBrushColor(dc, color);
    Polygon(dc, points, 3);
    SetDCPenColor(dc, oldPenColor);
    SetDCBrushColor(dc, oldBrushColor);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

// The arrow's three points at (x, y), and the disabled look's white shadow one pixel right and
// down under a grey arrow.
void DrawArrow(TCanvas* canvas, int x, int y, bool enabled, const POINT (&shape)[3]) {
    if (!canvas) return;
    POINT at[3], shadow[3];
    for (int i = 0; i < 3; ++i) {
        at[i] = {x + shape[i].x, y + shape[i].y};
        shadow[i] = {at[i].x + 1, at[i].y + 1};
    }
    if (enabled) {
        Triangle(canvas, at, RGB(0, 0, 0));
    } else {
        // The shadow is drawn first so that the grey arrow lies over it and only its offset edge
        // shows.
        Triangle(canvas, shadow, RGB(255, 255, 255));
        Triangle(canvas, at, RGB(128, 128, 128));
    }
}

}  // namespace

bool IsWin95() { return OsFlags().Win95; }
bool IsVista() { return OsFlags().Vista; }

void SetCaptionFont(TFont* font) {
    NONCLIENTMETRICSA metrics;
    // Nothing changes for a null font or when the metrics cannot be read.
    if (font && ReadNonClientMetrics(metrics)) TakeFont(font, metrics.lfCaptionFont);
}

void SetMenuFont(TFont* font) {
    NONCLIENTMETRICSA metrics;
    if (font && ReadNonClientMetrics(metrics)) {
        TakeFont(font, metrics.lfMenuFont);
        font->SetColor(clMenuText);
    }
}

AnsiString FitText(TCanvas* canvas, const AnsiString& text, int width) {
    // Widths are measured with the canvas's current font.
    return FitText(text, width, [canvas](const AnsiString& s) { return canvas->TextWidth(s); });
}

void SplitRGB(TColor color, uint8_t& r, uint8_t& g, uint8_t& b) {
    COLORREF c = Rgb(color);
    r = GetRValue(c);
    g = GetGValue(c);
    b = GetBValue(c);
}

TColor InvertColor(TColor color) {
    uint8_t r, g, b;
    SplitRGB(color, r, g, b);
    // For example, (10, 200, 255) becomes (245, 55, 0); Rgb resolves system colours to RGB first.
    return MakeRGB(255 - r, 255 - g, 255 - b);
}

void ReplaceColor(TBitmap* bitmap, TColor from, TColor to) {
    if (!bitmap) return;
    TSkinPixels pixels = PixelsFromBitmap(bitmap);
    // A from colour of -1 is passed on as -1; every other colour goes as its RGB value.
    ReplaceColor(pixels, from == -1 ? -1 : static_cast<int32_t>(Rgb(from)), static_cast<int32_t>(Rgb(to)));
    AssignPixels(bitmap, pixels);
}

void ExtractSlice(TBitmap* source, TBitmap* target, int n, int k) {
    if (!source || !target) return;
    const TSkinPixels pixels = PixelsFromBitmap(source);
    TSkinPixels slice;
    ExtractSlice(&pixels, slice, n, k);
    AssignPixels(target, slice);
}

namespace {
void Turn(TBitmap* bitmap, void (*turn)(TSkinPixels&)) {
    // Null or empty bitmaps are left as they are.
    if (!bitmap || bitmap->Empty()) return;
    TSkinPixels pixels = PixelsFromBitmap(bitmap);
    turn(pixels);
    AssignPixels(bitmap, pixels);
}
}  // namespace

void RotateLeft90(TBitmap* bitmap) { Turn(bitmap, RotateLeft90); }
void Rotate180(TBitmap* bitmap) { Turn(bitmap, Rotate180); }
void RotateRight90(TBitmap* bitmap) { Turn(bitmap, RotateRight90); }

void FrameRectColor(TCanvas* canvas, const TRect& r, TColor color) {
    if (canvas) FrameSolid(canvas->GetHandle(), ToRECT(r), Rgb(color));
}

void FillRectColor(TCanvas* canvas, const TRect& r, TColor color) {
    if (canvas) FillSolid(canvas->GetHandle(), ToRECT(r), Rgb(color));
}

void DrawWindowBorder(HWND window, TColor color, TColor inner, bool withInner) {
    RECT bounds;
    if (!GetWindowRect(window, &bounds)) return;
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    // Window DC coordinates start at the window's top left: a 100 by 30 window is framed at (0, 0,
    // 100, 30), and the inner frame at (1, 1, 99, 29).
    RECT r = {0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    FrameSolid(dc, r, Rgb(color));
    if (withInner) {
        InflateRect(&r, -1, -1);
        FrameSolid(dc, r, Rgb(inner));
    }
    ReleaseDC(window, dc);
}

void DrawControlBorder(TWinControl* control, TColor color, TColor inner, bool withInner) {
    // Nothing happens for a null control or one whose window does not exist yet.
    if (control && control->HandleAllocated()) DrawWindowBorder(control->GetHandle(), color, inner, withInner);
}

void DrawMenuSeparator(TCanvas* canvas, const TRect& r, TColor color, bool gutterLeft, int gutterWidth) {
    if (!canvas) return;
    const int y = r.Top + 2;
    // The line is one pixel high, 2 below the top, and leaves the gutter plus 4 pixels free on its
    // side and 2 on the other: with r from 0 to 200 and a 24-wide gutter on the left, it runs from
    // 28 to 198.
    const int from = gutterLeft ? r.Left + gutterWidth + 4 : r.Left + 2;
    const int to = gutterLeft ? r.Right - 2 : r.Right - gutterWidth - 4;
    // An item too narrow for the line gets none.
    if (to > from) FillSolid(canvas->GetHandle(), RECT{from, y, to, y + 1}, Rgb(color));
}

void DrawComboArrow(TCanvas* canvas, int x, int y, bool enabled) {
    // A downward arrow 7 pixels wide and 4 high, with its top left corner at (x, y).
    DrawArrow(canvas, x, y, enabled, {{0, 0}, {6, 0}, {3, 3}});
}
void DrawArrowUp(TCanvas* canvas, int x, int y, bool enabled) {
    // The tip is at (x, y), with the base 3 pixels below it, from x - 3 to x + 3.
    DrawArrow(canvas, x, y, enabled, {{0, 0}, {-3, 3}, {3, 3}});
}
void DrawArrowLeft(TCanvas* canvas, int x, int y, bool enabled) {
    // The tip is at (x, y), pointing left, with the base 3 pixels to its right.
    DrawArrow(canvas, x, y, enabled, {{0, 0}, {3, 3}, {3, -3}});
}
void DrawArrowRight(TCanvas* canvas, int x, int y, bool enabled) {
    // The base runs down from (x, y) to (x, y + 6), with the tip at (x + 3, y + 3).
    DrawArrow(canvas, x, y, enabled, {{0, 0}, {0, 6}, {3, 3}});
}

void StretchDrawBitmap(TBitmap* bitmap, TCanvas* canvas, const TRect& r) {
    if (!Drawable(bitmap, canvas) || r.IsEmpty()) return;
    HDC dest = canvas->GetHandle();
    // HALFTONE averages source pixels when shrinking; the old mode is restored afterwards.
    int oldMode = SetStretchBltMode(dest, HALFTONE);
    StretchBlt(dest, r.Left, r.Top, r.Width(), r.Height(), bitmap->GetCanvas()->GetHandle(), 0, 0, bitmap->GetWidth(),
               bitmap->GetHeight(), SRCCOPY);
    SetStretchBltMode(dest, oldMode);
}

void GradientFillV(TCanvas* canvas, const TRect& r, TColor top, TColor bottom) {
    // Nothing is drawn for a null canvas or a rectangle with no height.
    if (!canvas || r.Height() <= 0) return;
    HDC dc = canvas->GetHandle();
    const COLORREF a = Rgb(top), b = Rgb(bottom);
    for (int y = r.Top; y < r.Bottom; ++y) {
        // The first and last rows take the end colours exactly; the rows between come from
        // GradientColor.
        COLORREF c = y == r.Top ? a : y == r.Bottom - 1 ? b : GradientColor(a, b, y - r.Top - 1, r.Height());
        FillSolid(dc, RECT{r.Left, y, r.Right, y + 1}, c);
    }
}

void GradientFillH(TCanvas* canvas, const TRect& r, TColor left, TColor right) {
    if (!canvas || r.Width() <= 0) return;   // no width: nothing to divide by
    HDC dc = canvas->GetHandle();
    const COLORREF a = Rgb(left), b = Rgb(right);
    for (int x = r.Left; x < r.Right; ++x) {
        // As in the vertical fill, the end columns take the end colours exactly.
        COLORREF c = x == r.Left ? a : x == r.Right - 1 ? b : GradientColor(a, b, x - r.Left, r.Width());
        FillSolid(dc, RECT{x, r.Top, x + 1, r.Bottom}, c);
    }
}

void DrawThreePartH(TBitmap* bitmap, TCanvas* canvas, const TRect& r, TColor transparentColor, bool transparent) {
    if (!Drawable(bitmap, canvas)) return;
    DrawPieces(bitmap, canvas, ThreePartHPieces(bitmap->GetWidth(), bitmap->GetHeight(), r), transparent,
               transparentColor);
}

void DrawThreePartV(TBitmap* bitmap, TCanvas* canvas, const TRect& r, int capHeight) {
    if (!Drawable(bitmap, canvas)) return;
    // This sets the pixel format on the caller's own bitmap, before it is sliced.
    bitmap->SetPixelFormat(pf24bit);
    std::vector<TSkinPiece> pieces = ThreePartVPieces(bitmap->GetWidth(), bitmap->GetHeight(), r, capHeight);
    // The middle goes through the smoothing stretch; the caps are plain copies.
    for (const TSkinPiece& p : pieces) {
        // A piece whose source touches neither the top nor the bottom row is the middle piece.
        if (p.Source.Top > 0 && p.Source.Bottom < bitmap->GetHeight()) {
            HDC dest = canvas->GetHandle();
            int oldMode = SetStretchBltMode(dest, HALFTONE);
            StretchBlt(dest, p.Dest.Left, p.Dest.Top, p.Dest.Width(), p.Dest.Height(), bitmap->GetCanvas()->GetHandle(),
                       p.Source.Left, p.Source.Top, p.Source.Width(), p.Source.Height(), SRCCOPY);
            SetStretchBltMode(dest, oldMode);
        } else {
            DrawPieces(bitmap, canvas, {p}, false, -1);
        }
    }
}

void DrawThreePartHCaps(TBitmap* bitmap, TCanvas* canvas, const TRect& r, int capWidth) {
    if (!Drawable(bitmap, canvas)) return;
    // All three pieces are copied without keying.
    DrawPieces(bitmap, canvas, ThreePartHCapsPieces(bitmap->GetWidth(), bitmap->GetHeight(), r, capWidth), false, -1);
}

void DrawNinePart(TBitmap* bitmap, TCanvas* canvas, const TRect& r, TColor transparentColor, bool transparent) {
    // Nothing is drawn for an empty bitmap or a rectangle with no height.
    if (!Drawable(bitmap, canvas) || r.Top >= r.Bottom) return;
    std::vector<TSkinPiece> pieces = NinePartPieces(bitmap->GetWidth(), bitmap->GetHeight(), r.Width(), r.Height());
    HDC dest = canvas->GetHandle();
    HDC source = bitmap->GetCanvas()->GetHandle();
    // With a key of -1 nothing is keyed, whatever the flags say.
    const bool keyed = transparentColor != -1;
    for (const TSkinPiece& p : pieces) {
        // Corners keep the caller's transparency choice; edges and centre are always keyed.
        bool useKey = keyed && (p.Mode == spStretch || transparent);
        DrawPiece(dest, p.Dest, source, p.Source, useKey, useKey ? Rgb(transparentColor) : 0);
    }
}

namespace {

// A described region's rectangles are added one at a time (by Wine, as by older systems), each
// in time of the region made so far: a caption of many runs took minutes. Rectangles go through
// ExtCreateRegion in batches of this many, and the batches' regions are joined two by two, each
// join in time of its two halves: about n log n in all.
constexpr size_t kRegionBatch = 256;

HRGN RegionOfRects(const std::vector<TRect>& rects, size_t first, size_t count) {
    // One buffer holds the header with the rectangles right after it, as RGNDATA lays them out.
    std::vector<uint8_t> buffer(sizeof(RGNDATAHEADER) + count * sizeof(RECT));
    RGNDATA* data = reinterpret_cast<RGNDATA*>(buffer.data());
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(count);
    data->rdh.nRgnSize = static_cast<DWORD>(count * sizeof(RECT));
    RECT* out = reinterpret_cast<RECT*>(data->Buffer);
    RECT bounds{0, 0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        out[i] = ToRECT(rects[first + i]);
        // The bounds start empty, so the first rectangle becomes the bounds and each later one
        // widens them.
        UnionRect(&bounds, &bounds, &out[i]);
    }
    data->rdh.rcBound = bounds;
    return ExtCreateRegion(nullptr, static_cast<DWORD>(buffer.size()), data);
}

// The union of the rectangles as one region (the caller owns it), or nullptr.
HRGN UnionOfRects(const std::vector<TRect>& rects) {
    // There is at least one batch, so an empty list gives one region of no rectangles; 600
    // rectangles give 3 batches, of 256, 256 and 88.
    const size_t batches = std::max<size_t>(1, (rects.size() + kRegionBatch - 1) / kRegionBatch);
    std::vector<TRegionHandle> regions(batches);
    for (size_t b = 0; b < batches; ++b) {
        const size_t first = b * kRegionBatch;
        regions[b].Reset(RegionOfRects(rects, first, std::min(kRegionBatch, rects.size() - first)));
        // Any failure returns nullptr, and the regions built so far stay in their handles.
        if (!regions[b]) return nullptr;
    }
    // Region i takes in region i + step, for steps 1, 2, 4, ...: the halves stay the same size.
    for (size_t step = 1; step < batches; step *= 2)
        for (size_t i = 0; i + step < batches; i += 2 * step) {
            TRegionHandle both(CreateRectRgn(0, 0, 0, 0));
            if (!both || CombineRgn(both.Get(), regions[i].Get(), regions[i + step].Get(), RGN_OR) == ERROR)
                return nullptr;
            regions[i] = std::move(both);
            regions[i + step].Reset();
        }
    // Release hands region 0 over to the caller.
    return regions[0].Release();
}

}  // namespace

bool BuildWindowRegion(HWND window, TBitmap* caption, TBitmap* bottom, bool captionNeedsRegion, bool bottomNeedsRegion,
                       int captionMinY, int captionMaxY, int bottomMinY, int bottomMaxY, TColor transparentColor,
                       int height, int width) {
    // Pixels are copied only for the sides that need a region.
    const TSkinPixels captionPixels = captionNeedsRegion ? PixelsFromBitmap(caption) : TSkinPixels();
    const TSkinPixels bottomPixels = bottomNeedsRegion ? PixelsFromBitmap(bottom) : TSkinPixels();
    TRegionSpec spec;
    spec.Caption = captionNeedsRegion && caption ? &captionPixels : nullptr;
    spec.Bottom = bottomNeedsRegion && bottom ? &bottomPixels : nullptr;
    // A side that needs a region but has a null bitmap is dropped.
    spec.CaptionNeedsRegion = spec.Caption != nullptr;
    spec.BottomNeedsRegion = spec.Bottom != nullptr;
    spec.CaptionMinY = captionMinY;
    spec.CaptionMaxY = captionMaxY;
    spec.BottomMinY = bottomMinY;
    spec.BottomMaxY = bottomMaxY;
    spec.TransparentColor = transparentColor == -1 ? -1 : static_cast<int32_t>(Rgb(transparentColor));
    spec.Height = height;
    spec.Width = width;
    std::vector<TRect> rects = WindowRegionRects(spec);
    // Empty rectangles are removed before the region is built.
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const TRect& r) { return r.IsEmpty(); }), rects.end());
    HRGN region = UnionOfRects(rects);
    if (!region) return false;
    // After a successful SetWindowRgn the system owns the region, and TRUE asks for the window to
    // be redrawn.
    if (!SetWindowRgn(window, region, TRUE)) {
        DeleteObject(region);   // not taken by the window
        return false;
    }
    return true;
}

bool IsFormActive(TCustomForm* form) {
    if (!form) return false;
    if (HWND wnd = form->GetHandleIfAllocated()) {
        // The form is asked first: an answer of 1 means active, any other positive answer
        // inactive, and 0 or less falls through to the checks below.
        const LRESULT answer = SendMessageA(wnd, WM_SKIN_ISACTIVE, 0, 0);
        if (answer > 0) return answer == 1;
    }
    TCustomForm* mainForm = Application->GetMainForm();
    if (!mainForm) return form->Active();
    const bool mdiFrame = mainForm->GetFormStyle() == fsMDIForm;
    // An MDI frame counts as active even when the application is not.
    if (mdiFrame && form == mainForm) return true;
    // GetActiveWindow covers only the calling thread's queue, so null means none of this thread's
    // windows is active.
    if (!GetActiveWindow()) return false;   // the application is not the active one
    if (form == mainForm) return true;
    // A child of the frame counts when the client has it active; any other form by its own.
    if (mdiFrame && form->GetFormStyle() == fsMDIChild && mainForm->GetClientHandle() && form->GetHandleIfAllocated())
        return reinterpret_cast<HWND>(SendMessageA(mainForm->GetClientHandle(), WM_MDIGETACTIVE, 0, 0)) ==
               form->GetHandleIfAllocated();
    return form->Active();
}

TCustomForm* FindFormByHandle(HWND window) {
    if (!window) return nullptr;
    // Searches Screen's forms in order, and returns nullptr for a null or unknown handle.
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (Screen->Forms(i)->GetHandleIfAllocated() == window) return Screen->Forms(i);
    return nullptr;
}

void GetWorkArea(TRect& rect) {
    RECT area{};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    TCustomForm* mainForm = Application->GetMainForm();
    HWND window = mainForm ? mainForm->GetHandleIfAllocated() : nullptr;
    // Uses the monitor nearest the main form; without a main form window, or when that monitor's
    // information cannot be read, the system work area is used.
    HMONITOR monitor = window ? MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST) : nullptr;
    if (monitor && GetMonitorInfoA(monitor, &info))
        area = info.rcWork;
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The bottom is one less than the work area's, so a bottom of 1040 gives 1039.
    rect = TRect(area.left, area.top, area.right, area.bottom - 1);
}

void SetControlBounds(TControl* control, const TRect& rect) {
    // The control must not be null.
    control->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height());
}

void DrawSkinBorderBands(TControl* control, TlumSkinEngineIntf* engine, TColor color) {
    TControlCanvas canvas(control);   // its DC goes back when it goes
    const int w = control->GetWidth(), h = control->GetHeight();
    // Two-pixel bands go on the left, bottom, right and top edges; a 50 by 20 control gets the
    // left band (0, 0, 2, 20).
    for (const TRect& band : {TRect(0, 0, 2, h), TRect(0, h - 2, w, h), TRect(w - 2, 0, w, h), TRect(0, 0, w, 2)})
        FillRectColor(&canvas, band, color);
    // A one-pixel line then runs down the left edge in the engine's border colour, or in black
    // without an engine; LineTo stops just before (0, h).
    canvas.GetPen()->SetColor(engine ? engine->GetSkinColor(SKIN2_CONTROLBORDERCOLOR) : clBlack);
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, h);
}
