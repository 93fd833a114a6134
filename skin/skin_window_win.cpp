/*
 * Implements the skinned window frame: it takes over a window's non-client messages, computes the
 * client area inside the skin's caption and borders, paints the caption, buttons and borders from
 * the engine's bitmaps, acts on caption-button clicks, and keeps a window region for skins whose
 * edges are shaped. Derived classes supply the window-specific parts, such as Attach, Detach,
 * SaveOriginalState, SetSkinnedImpl, BeforeMessage, AfterMessage and the Has... queries.
 * Initialize attaches, skins the children and sets the skinned state, but skinning starts only
 * when StartSkinning has saved the native metrics: at once, on the first visible window, or at the
 * first WM_PAINT. PaintFrame resets the hot button and the button rectangles, and the mouse
 * handlers in SkinWindowProc read them afterwards. Calls that may free this object are bracketed
 * by a copy of FAlive, which the destructor sets false.
 */
#include "skin/skin_window_win.h"

#include <windowsx.h>

#include <algorithm>

#include "classlib/gui/application.h"
#include "classlib/gui/handles.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_messages.h"
#include "skin/skin_utils_win.h"

namespace {

// The title-button bitmap holds this many equal cells side by side, so a cell is the bitmap's
// width divided by 18.
constexpr int kButtonCells = 18;
constexpr int kIconSize = 16;
constexpr UINT kFrameChanged = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// A missing bitmap counts as size 0, so layout arithmetic still works when a skin lacks a piece.
int Width(const TBitmap* b) { return b ? b->GetWidth() : 0; }
int Height(const TBitmap* b) { return b ? b->GetHeight() : 0; }

SIZE WindowSize(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// A whole bitmap, or part of it, onto a device context (stretched when the sizes differ).
void Blit(HDC dest, const TRect& to, TBitmap* source, const TRect& from) {
    if (!source || source->Empty() || to.Width() <= 0 || to.Height() <= 0 || from.Width() <= 0 ||
        from.Height() <= 0)
        return;
    HDC src = source->GetCanvas()->GetHandle();
    if (to.Width() == from.Width() && to.Height() == from.Height())
        BitBlt(dest, to.Left, to.Top, to.Width(), to.Height(), src, from.Left, from.Top, SRCCOPY);
    else
        StretchBlt(dest, to.Left, to.Top, to.Width(), to.Height(), src, from.Left, from.Top, from.Width(),
                   from.Height(), SRCCOPY);
}

void BlitWhole(HDC dest, const TRect& to, TBitmap* source) {
    if (source) Blit(dest, to, source, TRect(0, 0, source->GetWidth(), source->GetHeight()));
}

// The brush is owned by TBrushHandle and released when it goes out of scope.
void Fill(HDC dc, const TRect& r, TColor color) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    TBrushHandle brush(CreateSolidBrush(ColorToRGB(color)));
    RECT rr{r.Left, r.Top, r.Right, r.Bottom};
    FillRect(dc, &rr, brush.Get());
}

}  // namespace

TlumSkinWindow::TlumSkinWindow(bool fromHook, TlumSkinEngine* engine) : FEngine(engine), FFromHook(fromHook) {}

// Any stack frame still holding a copy of FAlive sees false after this and stops touching the
// object.
TlumSkinWindow::~TlumSkinWindow() {
    *FAlive = false;
}

TlumSkinEngineIntf* TlumSkinWindow::GetEngine() const { return FEngine; }

// The order matters: SetSkinned ANDs the value with FAllowed, which Attach and SkinChildren
// decide.
void TlumSkinWindow::Initialize(HWND handle) {
    FSkinned = FEngine->IsSkinActive();
    Attach(handle);
    SkinChildren();
    SetSkinned(FSkinned);
}

// Runs once. FDestroying is set first so that Drawing and RepaintChildren stop for the rest of the
// teardown.
void TlumSkinWindow::Teardown() {
    if (FTornDown) return;
    FTornDown = true;
    FDestroying = true;
    // Only a skin that actually started is undone, and never on a form whose destruction has
    // begun.
    if (FStarted && !FGone) {
        FSkinned = false;
        SetSkinnedImpl();
    }
    FSkinned = false;
    UnskinChildren();
    Detach();
}

void TlumSkinWindow::UnskinChildren() {
    // The list is emptied before any Restore, so a re-entrant call finds nothing left to unskin.
    std::vector<std::unique_ptr<TlumSkinControl>> skins;
    skins.swap(FChildSkins);
    for (auto& skin : skins) {
        if (!skin) continue;
        try {
            // A failing Restore is ignored, so every skin is still freed.
            skin->Restore();
        } catch (...) {
        }
        // A skin whose own message is under way goes when that message returns.
        TlumSkinControl::FreeSkin(std::move(skin));
    }
}

void TlumSkinWindow::ReleaseChildSkin(TControl* control) {
    // Releases only the first skin found for the control.
    for (auto it = FChildSkins.begin(); it != FChildSkins.end(); ++it) {
        auto* skin = dynamic_cast<TlumSkinControlVCL*>(it->get());
        if (!skin || skin->GetControl() != control) continue;
        // Out of the list first: freeing its panels may free skinned controls of their own.
        std::unique_ptr<TlumSkinControl> gone = std::move(*it);
        FChildSkins.erase(it);
        try {
            gone->Restore();
        } catch (...) {
        }
        TlumSkinControl::FreeSkin(std::move(gone));
        return;
    }
}

// Each child is re-coloured and its whole window invalidated, background included.
void TlumSkinWindow::RepaintChildren() {
    if (FDestroying) return;
    for (auto& skin : FChildSkins) {
        try {
            skin->ApplySkinColours();
            HWND h = skin->GetControlHandle();
            if (h) InvalidateRect(h, nullptr, TRUE);
        } catch (...) {
            // One skin failing to re-colour leaves the others alone.
        }
    }
}

// Every condition must hold, so a missing one leaves both painting and message handling native.
bool TlumSkinWindow::Drawing() const {
    return FSkinned && FStarted && FAllowed && !FGone && !FDestroying && FEngine->IsSkinActive();
}

void TlumSkinWindow::ReleaseFromEngine() { FEngine->ReleaseSkinWindow(this); }

void TlumSkinWindow::SetSkinned(bool value) {
    // A form excluded by FAllowed never becomes skinned, whatever the engine says.
    FSkinned = value && FAllowed;
    if (FStarted) {
        SetSkinnedImpl();
        if (FSkinned) UpdateRegion();
        return;
    }
    HWND h = GetWindowHandle();
    // A hidden window that does not start at once waits for its first WM_PAINT in SkinWindowProc.
    if (h && (IsWindowVisible(h) || StartsAtOnce())) StartSkinning();
}

void TlumSkinWindow::StartSkinning() {
    if (FStarted || FGone) return;
    SaveOriginalState();
    // FStarted is set after SaveOriginalState, so the following SetSkinned applies the skin
    // instead of coming back here.
    FStarted = true;
    SetSkinned(FSkinned);
}

void TlumSkinWindow::SetHasCaption(bool value) {
    FHasCaption = value;
    HWND h = GetWindowHandle();
    if (!h) return;
    // The frame change makes Windows send WM_NCCALCSIZE, and CalcSize then uses the new caption
    // height.
    SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChanged);
    PaintFrame();
}

void TlumSkinWindow::SetHasBorder(bool value) {
    FHasBorder = value;
    HWND h = GetWindowHandle();
    if (!h) return;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChanged);
    PaintFrame();
}

// Called when the skin changes. Both buffers take the skin's transparent colour, and composite
// bitmaps exist only for the parts that need a region. FRegionSize is reset to -1 so the next
// UpdateRegion rebuilds even at the same size.
void TlumSkinWindow::ApplyToWindow() {
    FCaptionNeedsRegion = FEngine->GetSkinBool(SKIN2_TITLEBARNEEDREGION);
    FBottomNeedsRegion = FEngine->GetSkinBool(SKIN2_BOTTOMBORDERNEEDREGION);
    const TColor transparent = FEngine->Metrics().TransparentColor;
    for (TBitmap* b : {&FCaptionBuffer, &FBottomBuffer}) {
        b->SetTransparentMode(tmFixed);
        if (transparent != -1) b->SetTransparentColor(transparent);
    }
    FCaptionBuffer.SetTransparent(FCaptionNeedsRegion);
    FBottomBuffer.SetTransparent(FBottomNeedsRegion);
    if (FCaptionNeedsRegion && !FCaptionComposite) FCaptionComposite = std::make_unique<TBitmap>();
    if (!FCaptionNeedsRegion) FCaptionComposite.reset();
    if (FBottomNeedsRegion && !FBottomComposite) FBottomComposite = std::make_unique<TBitmap>();
    if (!FBottomNeedsRegion) FBottomComposite.reset();
    FRegionSize = SIZE{-1, -1};
    if (FEngine->IsSkinActive()) {
        PaintFrame();
        UpdateRegion();
    }
}

int TlumSkinWindow::CaptionHeight() const {
    // 0 when the caption is off or the skin is not applied, so CalcSize and the painters leave no
    // caption rows.
    return FHasCaption && FSkinned ? FEngine->Metrics().CaptionHeight : 0;
}

TRect TlumSkinWindow::ButtonRect(int button) const {
    // Indices 0 to 4 are valid; any other gives an empty rectangle.
    return button >= 0 && button < 5 ? FButtonRects[button] : TRect();
}

// ---- region ---------------------------------------------------------------------------------

void TlumSkinWindow::UpdateRegion() {
    HWND h = GetWindowHandle();
    // Setting a region changes the frame, which comes back here: once is enough.
    if (FInUpdateRegion || !h || IsWin95() || !HasFrame() || !Drawing()) return;
    const SIZE size = WindowSize(h);
    // A region is rebuilt only when the window's size has changed since the last one.
    if (FRegionSet && size.cx == FRegionSize.cx && size.cy == FRegionSize.cy) return;
    FInUpdateRegion = true;
    std::shared_ptr<bool> alive = FAlive;
    if (FCaptionNeedsRegion || FBottomNeedsRegion) {
        // The region is built from the buffers' transparent pixels, so they are painted first if
        // still empty.
        if (FCaptionBuffer.Empty() || FBottomBuffer.Empty()) PaintFrame();
        const TSkinMetrics& m = FEngine->Metrics();
        FRegionSet = BuildWindowRegion(h, &FCaptionBuffer, &FBottomBuffer, FCaptionNeedsRegion, FBottomNeedsRegion,
                                       m.TitleRegionMinY, m.TitleRegionMaxY, m.BottomRegionMinY, m.BottomRegionMaxY,
                                       m.TransparentColor, size.cy, size.cx);
    } else {
        // Without shaped edges the region is the plain window rectangle.
        FRegionSet = SetWindowRgn(h, CreateRectRgn(0, 0, size.cx, size.cy), TRUE) != 0;
    }
    if (!*alive) return;
    FRegionSize = size;
    FInUpdateRegion = false;
}

void TlumSkinWindow::RemoveRegion() {
    HWND h = GetWindowHandle();
    if (FRegionSet && h) SetWindowRgn(h, nullptr, TRUE);
    FRegionSet = false;
    FRegionSize = SIZE{-1, -1};
}

// For a window that is already gone: only the flags are reset, and SetWindowRgn is not called.
void TlumSkinWindow::ForgetRegion() {
    FRegionSet = false;
    FRegionSize = SIZE{-1, -1};
}

// ---- caption-button actions ---------------------------------------------------------------

void TlumSkinWindow::DoClose() { PostMessageA(GetWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0); }
// Posted rather than sent, so the command runs after the current mouse message has finished.
void TlumSkinWindow::DoHelp() { PostMessageA(GetWindowHandle(), WM_SYSCOMMAND, SC_CONTEXTHELP, 0); }

void TlumSkinWindow::DoMinimize() {
    HWND h = GetWindowHandle();
    // The minimise button of a minimised window restores it.
    PostMessageA(h, WM_SYSCOMMAND, IsIconic(h) ? SC_RESTORE : SC_MINIMIZE, 0);
}

// Minimised: maximise if there is a max button, else restore. Zoomed: restore. Normal: maximise
// only if the last paint showed the max button; otherwise nothing happens.
void TlumSkinWindow::DoMaxRestore() {
    HWND h = GetWindowHandle();
    WPARAM command = 0;
    if (IsIconic(h))
        command = HasMaxButton() ? SC_MAXIMIZE : SC_RESTORE;
    else if (IsZoomed(h))
        command = SC_RESTORE;
    else if (FMaxShown)
        command = SC_MAXIMIZE;
    if (command) PostMessageA(h, WM_SYSCOMMAND, command, 0);
}

TSysMenuButtons TlumSkinWindow::PaintedCaptionButtons() const {
    // A button counts as drawn when the last paint gave it a non-empty rectangle.
    auto drawn = [this](int button) {
        TRect r = ButtonRect(button);
        return r.Right > r.Left && r.Bottom > r.Top;
    };
    TSysMenuButtons shown = 0;
    if (drawn(hbMinimize)) shown |= sbMinimizeShown;
    if (drawn(hbMaxRestore)) shown |= sbMaximizeShown;
    if (drawn(hbClose)) shown |= sbCloseShown;
    return shown;
}

void TlumSkinWindow::ShowSystemMenu(int x, int y) { FEngine->ShowSystemMenu(this, x, y); }

void TlumSkinWindow::ShowSystemMenuAtIcon() {
    HWND h = GetWindowHandle();
    POINT p{0, 0};
    ClientToScreen(h, &p);
    p.x = std::max<LONG>(p.x, 0);
    // A minimised window's menu moves by 24 minus the caption height: a caption of 30 moves it up
    // 6.
    if (IsIconic(h)) p.y += 24 - FEngine->Metrics().CaptionHeight;
    ShowSystemMenu(p.x, p.y);
}

// ---- window procedure -------------------------------------------------------------------------

void TlumSkinWindow::SkinWindowProc(TMessage& m) {
    std::shared_ptr<bool> alive = FAlive;
    HWND h = GetWindowHandle();
    // A window that does not start at once begins skinning at its first paint.
    if (m.Msg == WM_PAINT && !FStarted && !StartsAtOnce()) {
        StartSkinning();
        if (!*alive) return;
    }
    if (m.Msg == 0) return;
    // Until the skin draws, every message goes to the original procedure untouched.
    if (!Drawing()) {
        CallOriginalProc(m);
        return;
    }
    RECT windowRect{};
    switch (m.Msg) {
    case WM_NCPAINT:
        PaintFrame();
        // The original procedure is not called, so no native frame is drawn over the skin's.
        m.Result = 0;
        return;
    case WM_NCACTIVATE:
        FActive = m.WParam != 0;
        PaintFrame();
        if (IsMDIForm()) break;   // the frame's procedure passes activation to its child
        // Returning 1 without the original procedure lets activation change with no native caption
        // repaint.
        m.Result = 1;
        return;
    case WM_NCLBUTTONDOWN:
        // The paint finds the button under the mouse and draws it pressed from this press on.
        FPressed = true;
        FPressedButton = kPressedAtPaint;
        PaintFrame();
        FPressedButton = FHotButton;
        // A press on a caption button must not start a drag: the button acts on release.
        if (FHotButton != hbNone && m.WParam == HTCAPTION) m.WParam = HTNOWHERE;
        // Pressing the caption of a zoomed window does not start a move.
        if (FHotButton == hbNone && m.WParam == HTCAPTION && IsZoomed(h)) m.WParam = HTNOWHERE;
        if (GetActiveWindow() != h) SetActiveWindow(h);
        break;
    case WM_NCLBUTTONDBLCLK:
        PaintFrame();
        // A double-click on empty caption toggles maximise; on the icon it closes; anywhere else
        // it is turned into HTNOWHERE so Windows does nothing.
        if (FHotButton == hbNone && m.WParam == HTCAPTION) {
            DoMaxRestore();
            FPressed = false;
            PaintFrame();
            return;
        }
        if (FHotButton == hbIcon) {
            DoClose();
            FPressed = false;
            return;
        }
        m.WParam = HTNOWHERE;
        break;
    case WM_CTLCOLORDLG:
        if (FEngine->GetFormBrush()) {
            m.Result = reinterpret_cast<LRESULT>(FEngine->GetFormBrush());
            return;
        }
        break;
    case WM_NCCALCSIZE:
        // The window rectangle is saved before the original procedure overwrites it with the
        // native client rectangle.
        if (m.LParam) windowRect = *reinterpret_cast<RECT*>(m.LParam);
        break;
    default:
        break;
    }
    if (!BeforeMessage(m) || !*alive) return;
    CallOriginalProc(m);
    if (!*alive) return;
    switch (m.Msg) {
    case WM_DESTROY:
    case WM_NCDESTROY:
    case WM_ACTIVATEAPP:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case CM_RELEASE:
        return;   // the window (and this object) may be gone
    default:
        break;
    }
    AfterMessage(m);
    if (!*alive || !Drawing()) return;
    switch (m.Msg) {
    case WM_ACTIVATE:
        // WM_ACTIVATE keeps the caption's active colour in step, as WM_NCACTIVATE does for MDI
        // frames.
        FActive = LOWORD(m.WParam) != WA_INACTIVE;
        PaintFrame();
        break;
    case WM_NCACTIVATE:   // reached by MDI frames only
        FActive = m.WParam != 0;
        PaintFrame();
        break;
    case WM_SKIN_NCREPAINT:
        if (IsMDIForm()) PaintFrame();
        break;
    case WM_NCCALCSIZE:
        // Runs after the original procedure, replacing its native client rectangle with the
        // skin's.
        CalcSize(m, windowRect);
        break;
    case WM_NCMOUSEMOVE:
        TrackNonClientLeave();
        PaintFrame();
        // Dragged off the pressed button: releasing later does nothing.
        if (FPressed && FHotButton != FPressedButton) FPressed = false;
        break;
    case WM_NCMOUSELEAVE:
        FTrackingLeave = false;
        FPressed = false;
        PaintFrame();
        break;
    case WM_NCLBUTTONUP: {
        const bool wasPressed = FPressed;
        FPressed = false;
        PaintFrame();
        // A click acts only when the press and the release were on the same button.
        if (!wasPressed || FHotButton != FPressedButton) break;
        switch (FHotButton) {
        case hbIcon: ShowSystemMenuAtIcon(); break;
        case hbClose: DoClose(); break;
        case hbMaxRestore: DoMaxRestore(); break;
        case hbMinimize: DoMinimize(); break;
        case hbHelp: DoHelp(); break;
        default: break;
        }
        break;
    }
    case WM_NCRBUTTONDOWN:
        PaintFrame();
        // A right-click on empty caption opens the system menu at the cursor.
        if (m.WParam == HTCAPTION && FHotButton == hbNone) ShowSystemMenu(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        break;
    case WM_SETTEXT:
    case CM_TEXTCHANGED:
        PaintFrame();
        // The title can change the caption's transparent pixels, hence the region update.
        UpdateRegion();
        break;
    case WM_NCHITTEST:
        AdjustHitTest(m);
        break;
    case WM_SKIN_ISACTIVE:
        // Active and inactive both give a nonzero answer: 1 for active, 2 for inactive.
        m.Result = FActive ? 1 : 2;
        break;
    case WM_SKIN_QUERY:
        // This is the answer SkinControlTree checks before skinning a window again.
        m.Result = 1;
        break;
    case WM_SKIN_MENUBARHEIGHT:
        m.Result = GetMenuBarHeight();
        break;
    default:
        break;
    }
}

void TlumSkinWindow::TrackNonClientLeave() {
    // One request is enough until WM_NCMOUSELEAVE clears the flag.
    if (FTrackingLeave) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE | TME_NONCLIENT;
    track.hwndTrack = GetWindowHandle();
    FTrackingLeave = TrackMouseEvent(&track) != FALSE;
}

// The client area inside the skin's frame: the caption (or the native caption area, when that
// is taller), and the borders, at least the native 4 pixels.
void TlumSkinWindow::CalcSize(TMessage& m, const RECT& w) {
    if (!m.LParam) return;
    const TSkinMetrics& metrics = FEngine->Metrics();
    RECT& client = *reinterpret_cast<RECT*>(m.LParam);
    const int caption = CaptionHeight();
    RECT r = client;
    // A zoomed MDI child has no caption rows of its own.
    if (ZoomedMDIChild()) {
        r.top = 0;   // the frame shows a maximised child's caption in its own
    } else if (caption == 0) {
        r.top = w.top;
    } else if (FNativeCaptionHeight > 0) {
        // When the native caption is taller, the client starts below it and the extra rows lie
        // under the skin's caption: native 30 and skin 22 give an offset of 8 and a top 30 rows
        // down.
        FCaptionOffset = caption < FNativeCaptionHeight ? FNativeCaptionHeight - caption : 0;
        r.top = w.top + std::max(caption, FNativeCaptionHeight);
    } else {
        r.top = w.top + caption;
    }
    if (!FHasBorder) {
        r.left = w.left;
        r.right = w.right;
        r.bottom = w.bottom;
    } else {
        // Each border takes the larger of the skin's width and the native one: a skin border of 2
        // still leaves 4.
        r.left = w.left + std::max<int>(metrics.LeftBorder, FNativeSideWidth);
        r.right = w.right - std::max<int>(metrics.RightBorder, FNativeSideWidth);
        r.bottom = w.bottom - std::max<int>(metrics.BottomBorder, FNativeBottomHeight);
    }
    // Keeps a very small window's client from getting a negative width or height.
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    client = r;
    if (m.WParam) {
        auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(m.LParam);
        // With WParam set, the new client rectangle is copied to rgrc[1] and WVR_VALIDRECTS
        // returned, so Windows uses these rectangles rather than its default valid area.
        params->rgrc[1] = params->rgrc[0];
        m.Result = WVR_VALIDRECTS;
    } else {
        m.Result = 0;
    }
}

// The native test knows nothing of the skin's caption: anything it finds in the caption rows
// that is not a sizing edge is caption, so our buttons are found by the skin alone.
void TlumSkinWindow::AdjustHitTest(TMessage& m) {
    HWND h = GetWindowHandle();
    RECT wr{};
    GetWindowRect(h, &wr);
    const int x = GET_X_LPARAM(m.LParam) - wr.left;
    const int y = GET_Y_LPARAM(m.LParam) - wr.top;
    const int caption = CaptionHeight();
    // The taller native caption counts as caption rows only when the skin shows a caption.
    const int captionRows = std::max(caption, caption > 0 ? FNativeCaptionHeight : 0);
    switch (m.Result) {
    case HTNOWHERE:
    case HTMENU:
    case HTSYSMENU:
    case HTBORDER:
    case HTCLOSE:
    case HTMAXBUTTON:
    case HTMINBUTTON:
    case HTHELP:
    case HTCLIENT:
        if (y >= 0 && y < captionRows) m.Result = HTCAPTION;
        break;
    default:
        break;
    }
    // Caption buttons close to the top edge: the edge above them is caption, not sizing.
    const TSkinMetrics& metrics = FEngine->Metrics();
    // A skin with ButtonY 2 turns rows 2 to 7 between the leftmost button and ButtonX from the
    // right edge into caption.
    if (metrics.ButtonY <= 3 && (m.Result == HTTOP || m.Result == HTTOPRIGHT) && y >= metrics.ButtonY && y <= 7 &&
        x >= FLeftmostButtonX && x <= (wr.right - wr.left) - metrics.ButtonX)
        m.Result = HTCAPTION;
}

// ---- painting -------------------------------------------------------------------------------

bool TlumSkinWindow::ZoomedMDIChild() {
    HWND h = GetWindowHandle();
    return h && IsMDIChild() && IsZoomed(h);
}

// The hot button, the shown flags and the button rectangles are reset on every paint, so they
// always describe the last one.
void TlumSkinWindow::PaintFrame() {
    if (!Drawing()) return;
    HWND h = GetWindowHandle();
    const SIZE size = WindowSize(h);
    if (size.cx <= 0 || size.cy <= 0) return;
    POINT mouse{-1, -1};
    GetCursorPos(&mouse);
    RECT wr{};
    GetWindowRect(h, &wr);
    mouse.x -= wr.left;
    mouse.y -= wr.top;
    // A window DC is used because the caption and borders lie outside the client area.
    TWindowDC dc(h, TWindowDC::daWindow);
    if (!dc) return;
    FHotButton = hbNone;
    FMaxShown = FMinShown = FCloseShown = false;
    for (TRect& r : FButtonRects) r = TRect();
    if (ZoomedMDIChild()) {
        // No caption of its own: the frame's bar carries its buttons.
        if (HWND main = Application->GetMainForm() ? Application->GetMainForm()->GetHandleIfAllocated() : nullptr)
            PostMessageA(main, WM_SKIN_NCREPAINT, 0, 0);
    } else if (FHasCaption && CaptionHeight() > 0) {
        PaintCaption(dc.Get(), size.cx, mouse);
    }
    // A minimised window shows only its caption.
    if (FHasBorder && !IsIconic(h)) PaintBorders(dc.Get(), size.cx, size.cy);
}

// The caption is composed in FCaptionBuffer and copied to the window in one blit, which also
// leaves the buffer for the region.
void TlumSkinWindow::PaintCaption(HDC dc, int width, const POINT& mouse) {
    HWND h = GetWindowHandle();
    const TSkinMetrics& m = FEngine->Metrics();
    const bool iconic = IsIconic(h) != FALSE;
    const bool zoomed = IsZoomed(h) != FALSE;
    const int caption = CaptionHeight();
    const int rows = std::max(caption, FNativeCaptionHeight);
    const TColor formColor = m.FormColor == -1 ? clBtnFace : m.FormColor;
    FCaptionBuffer.SetSize(width, rows);
    TCanvas* canvas = FCaptionBuffer.GetCanvas();
    FillRectColor(canvas, TRect(0, 0, width, rows), formColor);
    // Rows below the skin's caption take the menu bar's colour when a bar is shown, else the form
    // colour.
    if (caption < rows)
        FillRectColor(canvas, TRect(0, caption, width, rows),
                      GetMenuBarHeight() > 0 ? FEngine->GetMenuBarStartColor() : formColor);
    SetCaptionFont(canvas->GetFont());

    TBitmap* buttons = FEngine->GetSkinBitmap(SKIN2_TITLEBUTTONS);
    const int cw = Width(buttons) / kButtonCells;
    const int ch = Height(buttons);
    const int shown = (HasCloseButton() ? 1 : 0) + (HasMaxButton() ? 1 : 0) + (HasMinButton() ? 1 : 0);
    // Room kept right of the title: a 20-pixel cell and three buttons give 60 + 4 + 15 = 79.
    int reserved = cw * shown + 2 * std::max(0, shown - 1) + 15;
    // The caption pieces are laid out for an icon; the title moves left without one only when
    // it is drawn.
    int titleX = m.IconX + 20;
    const bool icon = HasIcon();

    char text[260] = {};
    GetWindowTextA(h, text, sizeof text);
    AnsiString title;
    if (iconic) {
        TBitmap* minimized = FEngine->GetSkinBitmap(SKIN2_MINIMIZEDTITLE);
        if (minimized && !minimized->Empty()) canvas->StretchDraw(TRect(0, 0, width, rows), minimized);
        title = FitText(canvas, text, width - titleX - reserved - 4);
    } else {
        const bool five = FEngine->GetSkinBool(SKIN2_TITLEFIVESECT);
        TBitmap* left = FEngine->GetSkinBitmap(SKIN2_TITLEBAR1);
        TBitmap* right = FEngine->GetSkinBitmap(five ? SKIN2_TITLEBAR5 : SKIN2_TITLEBAR3);
        const int lw = Width(left), rw = Width(right);
        if (right) canvas->Draw(width - rw, 0, right);
        // The left piece is drawn after the right one, so it covers the right where the two
        // overlap.
        if (left) canvas->Draw(0, 0, left);
        int fillFrom = lw;
        uint8_t filler = SKIN2_TITLEBAR2;
        // Five sections: left, second stretched to the title's end, third after it, fourth as
        // filler, fifth at the right edge.
        if (five) {
            TBitmap* third = FEngine->GetSkinBitmap(SKIN2_TITLEBAR3);
            reserved += Width(third);
            title = FitText(canvas, text, width - titleX - reserved - 4);
            const int titleEnd = std::max(lw, titleX + canvas->TextWidth(title) + 2);
            TBitmap* second = FEngine->GetSkinBitmap(SKIN2_TITLEBAR2);
            if (second && titleEnd > lw) canvas->StretchDraw(TRect(lw, 0, titleEnd, Height(second)), second);
            if (third) canvas->Draw(titleEnd, 0, third);
            fillFrom = titleEnd + Width(third);
            filler = SKIN2_TITLEBAR4;
        } else {
            title = FitText(canvas, text, width - titleX - reserved - 4);
        }
        TBitmap* fill = FEngine->GetSkinBitmap(filler);
        // The filler is stretched between the last piece and the right one; nothing is drawn when
        // no room is left.
        if (fill && width - rw > fillFrom) canvas->StretchDraw(TRect(fillFrom, 0, width - rw, Height(fill)), fill);
        if (width < lw + reserved && left && right) {
            // Narrow: the right piece kept whole (or its columns right of the left border, when
            // it reaches past that), the left piece squeezed between the border and it.
            if (m.LeftBorder < width - rw) {
                canvas->Draw(width - rw, 0, right);
            } else {
                // A right piece 40 wide, LeftBorder 4 and width 30 give from = 14, so 26 columns
                // from column 14 land at x = 4.
                const int from = rw + m.LeftBorder - width;
                if (rw - from > 0)
                    BitBlt(canvas->GetHandle(), m.LeftBorder, 0, rw - from, Height(right),
                           right->GetCanvas()->GetHandle(), from, 0, SRCCOPY);
            }
            canvas->StretchDraw(TRect(m.LeftBorder, 0, std::max<int>(m.LeftBorder, width - rw), Height(left)), left);
        } else if (right && lw >= width) {
            // The left piece fills the caption: the right border's columns of the right piece end it.
            BitBlt(canvas->GetHandle(), width - m.RightBorder, 0, m.RightBorder, Height(right),
                   right->GetCanvas()->GetHandle(), rw - m.RightBorder, 0, SRCCOPY);
        }
    }

    // Icon and buttons.
    int y = std::max<int>(m.IconY, 4);
    if (iconic) {
        // A minimised caption centres the buttons in 26 rows: a cell 16 high gives 5, and as 21 <
        // 22 it becomes 7.
        y = std::max((26 - ch) / 2, 0);
        if (ch + y < 22) y += 2;
    }
    auto inside = [&mouse](const TRect& r) {
        return mouse.x >= r.Left && mouse.x < r.Right && mouse.y >= r.Top && mouse.y < r.Bottom;
    };
    if (icon) {
        HICON handle = GetIconHandle();
        // The application's main icon is tried, then the system's default, when the form has none.
        if (!handle) handle = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
        if (!handle) handle = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
        const TRect r(std::max<int>(m.IconX, 0), y, std::max<int>(m.IconX, 0) + kIconSize, y + kIconSize);
        DrawIconEx(canvas->GetHandle(), r.Left, r.Top, handle, kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
        FButtonRects[hbIcon] = r;
        if (inside(r)) FHotButton = hbIcon;
    } else {
        // Without an icon, the title moves left by the 20 pixels kept for it.
        titleX -= 20;
    }
    TBitmap cell;
    const bool buttonsTransparent = FEngine->GetSkinBool(SKIN2_TITLEBTNTRANS) && m.TransparentColor != -1;
    // Buttons are placed right to left; a minimised window's first one sits 5 pixels from the
    // edge.
    int x = iconic ? width - cw - 5 : width - m.ButtonX - cw;
    const int by = iconic ? y : m.ButtonY;
    auto button = [&](int id, int normalCell) {
        const TRect r(x, by, x + cw, by + ch);
        FButtonRects[id] = r;
        const bool hot = inside(r);
        if (hot) FHotButton = id;
        // kPressedAtPaint, set by WM_NCLBUTTONDOWN, draws pressed whichever button is under the
        // mouse.
        const bool pressed = hot && FPressed && (FPressedButton == id || FPressedButton == kPressedAtPaint);
        // The cell after the normal one is the hot look, two after it the pressed one.
        const int number = normalCell + (pressed ? 2 : hot ? 1 : 0);
        if (cw > 0 && FEngine->GetSkinBitmapPart(SKIN2_TITLEBUTTONS, &cell, number, kButtonCells)) {
            if (buttonsTransparent) {
                cell.SetTransparentMode(tmFixed);
                cell.SetTransparentColor(m.TransparentColor);
                cell.SetTransparent(true);
            }
            canvas->Draw(r.Left, r.Top, &cell);
        }
    };
    // The leftmost button's x is kept for AdjustHitTest's top-edge rule.
    int last = x;
    if (HasCloseButton()) {
        button(hbClose, 16);
        FCloseShown = true;
        last = x;
        x -= cw + 2;
    }
    if (HasMaxButton()) {
        button(hbMaxRestore, zoomed ? 10 : 7);
        FMaxShown = true;
        last = x;
        x -= cw + 2;
    }
    if (HasMinButton()) {
        button(hbMinimize, iconic ? 10 : 13);
        FMinShown = true;
        last = x;
        x -= cw + 2;
    }
    if (HasHelpButton()) {
        button(hbHelp, 4);
        last = x;
    }
    FLeftmostButtonX = last;

    canvas->GetBrush()->SetStyle(bsClear);
    // The inactive colour is the system's, whatever the skin sets.
    canvas->GetFont()->SetColor(FActive ? (m.TitleFontColor == -1 ? clWhite : m.TitleFontColor) : clInactiveCaption);
    canvas->TextOut(titleX, iconic ? 4 : m.CaptionTop, title);

    if (FCaptionComposite) {
        // The transparent colour shows the form colour (outside the region anyway).
        FCaptionComposite->SetSize(width, rows);
        FillRectColor(FCaptionComposite->GetCanvas(), TRect(0, 0, width, rows), formColor);
        FCaptionComposite->GetCanvas()->Draw(0, 0, &FCaptionBuffer);
        BlitWhole(dc, TRect(0, 0, width, rows), FCaptionComposite.get());
    } else {
        BlitWhole(dc, TRect(0, 0, width, rows), &FCaptionBuffer);
    }
}

void TlumSkinWindow::PaintBorders(HDC dc, int width, int height) {
    const TSkinMetrics& m = FEngine->Metrics();
    const TColor formColor = m.FormColor == -1 ? clBtnFace : m.FormColor;
    // Side borders begin under the caption rows, or at the top for a zoomed MDI child or a window
    // without a caption.
    const int top = ZoomedMDIChild() ? 0 : CaptionHeight() > 0 ? std::max(CaptionHeight(), FNativeCaptionHeight) : 0;
    const int bottom = height - m.BottomBorder;
    TBitmap* left = FEngine->GetSkinBitmap(SKIN2_FORMLEFTBORDER);
    TBitmap* right = FEngine->GetSkinBitmap(SKIN2_FORMRIGHTBORDER);
    // Each side piece is stretched over the full height between caption and bottom border.
    if (left) Blit(dc, TRect(0, top, m.LeftBorder, bottom), left, TRect(0, 0, Width(left), Height(left)));
    if (right)
        Blit(dc, TRect(width - m.RightBorder, top, width, bottom), right, TRect(0, 0, Width(right), Height(right)));

    if (m.BottomBorder > 0) {
        FBottomBuffer.SetSize(width, m.BottomBorder);
        TCanvas* canvas = FBottomBuffer.GetCanvas();
        FillRectColor(canvas, TRect(0, 0, width, m.BottomBorder), formColor);
        TBitmap* first = FEngine->GetSkinBitmap(SKIN2_FORMBOTTOMBORDER1);
        // Three sections: first at the left, last at the right, middle stretched between; a single
        // piece goes to DrawThreePartH.
        if (FEngine->GetSkinBool(SKIN2_BOTTOMBORDERTHREESECT)) {
            TBitmap* middle = FEngine->GetSkinBitmap(SKIN2_FORMBOTTOMBORDER2);
            TBitmap* last = FEngine->GetSkinBitmap(SKIN2_FORMBOTTOMBORDER3);
            if (middle && width - Width(last) > Width(first))
                canvas->StretchDraw(TRect(Width(first), 0, width - Width(last), m.BottomBorder), middle);
            if (first) canvas->Draw(0, 0, first);
            if (last) canvas->Draw(width - Width(last), 0, last);
        } else if (first) {
            DrawThreePartH(first, canvas, TRect(0, 0, width, m.BottomBorder), -1, false);
        }
        if (FBottomComposite) {
            FBottomComposite->SetSize(width, m.BottomBorder);
            FillRectColor(FBottomComposite->GetCanvas(), TRect(0, 0, width, m.BottomBorder), formColor);
            FBottomComposite->GetCanvas()->Draw(0, 0, &FBottomBuffer);
            BlitWhole(dc, TRect(0, bottom, width, height), FBottomComposite.get());
        } else {
            BlitWhole(dc, TRect(0, bottom, width, height), &FBottomBuffer);
        }
    }
    // Where the frame is wider than the skin's borders, the form colour; beside the menu bar
    // the bar's own band.
    const int menuBar = GetMenuBarHeight();
    // Strips start below the caption and the bar; the bar's rows get PaintMenuBand below.
    const int stripTop = menuBar + CaptionHeight();
    std::vector<TRect> strips;
    if (FNativeSideWidth > m.LeftBorder) strips.push_back(TRect(m.LeftBorder, stripTop, FNativeSideWidth, bottom));
    if (FNativeSideWidth > m.RightBorder)
        strips.push_back(TRect(width - FNativeSideWidth, stripTop, width - m.RightBorder, bottom));
    for (const TRect& strip : strips) Fill(dc, strip, formColor);
    // A native bottom border taller than the skin's leaves rows above it that get the form colour.
    if (FNativeBottomHeight > m.BottomBorder)
        Fill(dc, TRect(m.LeftBorder, height - FNativeBottomHeight, width - m.RightBorder, bottom), formColor);
    if (menuBar > 0)
        for (const TRect& strip : strips) PaintMenuBand(dc, strip.Left, strip.Right, CaptionHeight() + FCaptionOffset, menuBar);
}

// The menu bar's band between x0 and x1 from row top down: the skin's menu-bar picture, else its
// colours; a grey and a white line under it when a tool bar follows the menu.
void TlumSkinWindow::PaintMenuBand(HDC dc, int x0, int x1, int top, int height) {
    if (x1 <= x0) return;
    const TColor start = FEngine->GetMenuBarStartColor();
    const TColor end = FEngine->GetMenuBarEndColor();
    const TRect band(x0, top, x1, top + height);
    TBitmap* picture = FEngine->GetSkinBitmap(SKIN2_MENUBAR);
    if (picture && !picture->Empty()) {
        Blit(dc, band, picture, TRect(0, 0, picture->GetWidth(), picture->GetHeight()));
    } else if (start == end) {
        Fill(dc, band, start);
    } else {
        TCanvas canvas;
        // The canvas borrows the DC and is detached again before it goes out of scope.
        canvas.SetHandle(dc);
        GradientFillV(&canvas, band, start, end);
        canvas.SetHandle(nullptr);
    }
    const TColor formColor = FEngine->Metrics().FormColor == -1 ? clBtnFace : FEngine->Metrics().FormColor;
    // The two lines are skipped when the bar's start colour is the form colour.
    if (HasToolBarUnderMenu() && start != formColor) {
        Fill(dc, TRect(x0, band.Bottom, x1, band.Bottom + 1), clGray);
        Fill(dc, TRect(x0, band.Bottom + 1, x1, band.Bottom + 2), clWhite);
    }
}
