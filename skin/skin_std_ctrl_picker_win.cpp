/*
 * Skins the date-time picker and the extended combo box. For a picker, SaveOriginal shows the
 * inherited drop-down button only when a calendar can drop, and lays a class-library up-down along
 * the right edge. ApplySkinColours then shows one of the two and hides or shows the native up-down
 * with the skin, and Restore frees the skin's up-down and shows the native one again. The skin's
 * up-down forwards each press to the native up-down at the same screen point, watches that window
 * for the end of its capture, and plays the release back to itself. The picker skin and its
 * up-down point at each other, and whichever goes first clears the other's pointer.
 */
#include "skin/skin_std_ctrl_picker_win.h"

#include <commctrl.h>

#include "classlib/gui/handles.h"
#include "classlib/gui/list_controls.h"
#include "skin/skin_ctrl_helpers_win.h"
#include "skin/skin_std_ctrl_combo_win.h"
#include "skin/skin_utils_win.h"

// ---- the picker's up-down

TlumSkinInternalUpDown::TlumSkinInternalUpDown(TWinControl* host, TlumSkinDateTimePicker* skin)
    : TUpDown(host), FHostControl(host), FSkin(skin) {
    // The up-down starts at 16 by 16; the alRight alignment set by the picker skin then stretches
    // it along the right edge.
    SetBounds(0, 0, 16, 16);
}

TlumSkinInternalUpDown::~TlumSkinInternalUpDown() {
    BeginDestroy();
    FHostControl = nullptr;
    // The skin's pointer is cleared only while it still names this up-down, so the skin never
    // deletes a freed one.
    if (FSkin && FSkin->FUpDown == this) FSkin->FUpDown = nullptr;
    FSkin = nullptr;
}

void TlumSkinInternalUpDown::WndProc(TMessage& m) {
    if (m.Msg == WM_ERASEBKGND) {
        m.Result = 1;
        return;
    }
    // A played-back release was the native up-down's already: only the skin needed it.
    if (m.Msg == WM_LBUTTONUP && FPlayingBack) return;
    // The class-library up-down handles the message first; the native up-down gets it afterwards.
    TUpDown::WndProc(m);
    if (!FSkin) return;
    HWND native = FSkin->NativeUpDown();
    if (!native) return;
    switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: {
        // The same screen point in the native up-down's own coordinates: the two lie over
        // each other at the picker's right edge.
        POINT p = MessageCursor();
        ::ScreenToClient(native, &p);
        // This control lets the mouse go so that the native up-down can take it on the press.
        ReleaseCapture();
        FPressPassedOn = false;   // a release of our own leaves nothing to play back
        SendMessageA(native, m.Msg, MK_LBUTTON, PointParam(p));
        // Only a press after which the native window holds the mouse is watched, because that
        // press's release will reach the native window and not this one.
        if (m.Msg != WM_LBUTTONUP && GetCapture() == native) {
            WatchNative(native);
            FPressPassedOn = true;
        }
        break;
    }
    // The point is passed in screen coordinates, which is what WM_NCHITTEST takes.
    case WM_NCHITTEST: SendMessageA(native, WM_NCHITTEST, 0, PointParam(MessageCursor())); break;
    default: break;
    }
}

void TlumSkinInternalUpDown::WatchNative(HWND native) {
    // The hook is kept while it sits on this native window; a different native window, for example
    // after the picker's window was made anew, gets a new hook.
    if (FNativeWatch && FNativeWatch->Window() == native) return;
    FNativeWatch.reset();
    FNativeWatch = std::make_unique<TSubclassHook>(native, [this](TMessage& m) {
        // The native up-down finishes handling each message before the release is played back.
        FNativeWatch->Previous(m);
        // Released, or the mouse taken from it: the press is over.
        if (m.Msg == WM_CAPTURECHANGED && FPressPassedOn) {
            FPressPassedOn = false;
            PlayBackRelease();
        }
    });
}

void TlumSkinInternalUpDown::PlayBackRelease() {
    if (!HandleAllocated()) return;
    POINT p{};
    GetCursorPos(&p);
    ::ScreenToClient(FHandle, &p);
    // The flag is cleared on every path, even when the handler throws, so later real releases are
    // not swallowed.
    FPlayingBack = true;
    try {
        Perform(WM_LBUTTONUP, 0, PointParam(p));
    } catch (...) {
        FPlayingBack = false;
        throw;
    }
    FPlayingBack = false;
}

// ---- date-time pickers

bool TlumSkinDateTimePicker::HasDropDownButton(const TDateTimePicker* picker) {
    return picker && picker->GetKind() != dtkTime && picker->GetDateMode() != dmUpDown;
}

HWND TlumSkinDateTimePicker::NativeUpDown() const {
    auto* picker = dynamic_cast<TDateTimePicker*>(GetControl());
    HWND wnd = picker ? picker->GetHandleIfAllocated() : nullptr;
    if (!wnd) return nullptr;
    // Ours has the same window class and the same parent.
    HWND own = FUpDown ? FUpDown->GetHandleIfAllocated() : nullptr;
    // Walks the picker's child windows of the up-down class and returns the first that is not the
    // skin's own.
    for (HWND child = FindWindowExA(wnd, nullptr, UPDOWN_CLASSA, nullptr); child;
         child = FindWindowExA(wnd, child, UPDOWN_CLASSA, nullptr))
        if (child != own) return child;
    return nullptr;
}

TlumSkinDateTimePicker::~TlumSkinDateTimePicker() { FreeUpDown(); }

void TlumSkinDateTimePicker::FreeUpDown() {
    // The pointer is cleared and the up-down told to forget the skin before deletion, so its
    // destructor touches neither.
    TlumSkinInternalUpDown* upDown = FUpDown;
    FUpDown = nullptr;
    if (!upDown) return;
    upDown->ForgetSkin();
    delete upDown;
}

void TlumSkinDateTimePicker::SaveOriginal() {
    TlumSkinExtComboboxLikeControl::SaveOriginal();
    auto* picker = dynamic_cast<TDateTimePicker*>(GetControl());
    if (GetComboButton()) GetComboButton()->SetVisible(HasDropDownButton(picker));
    FUpDown = nullptr;
    FNativeHidden = false;
    // Nothing more is done for a missing picker or one tagged 9998, which keeps only its native
    // up-down.
    if (!picker || picker->GetTag() == 9998) return;
    FUpDown = new TlumSkinInternalUpDown(picker, this);
    try {
        FUpDown->SetParent(picker);
        // The up-down is shown only while the drop-down button is hidden, so the two never show
        // together.
        FUpDown->SetVisible(!(GetComboButton() && GetComboButton()->GetVisible()));
        FUpDown->BringToFront();
        FUpDown->SetAlign(alRight);
    } catch (...) {
        // On failure the half-set-up up-down is freed and FUpDown is left null.
        FreeUpDown();
    }
}

void TlumSkinDateTimePicker::ApplySkinColours() {
    TlumSkinExtComboboxLikeControl::ApplySkinColours();
    auto* picker = dynamic_cast<TDateTimePicker*>(GetControl());
    TlumSkinInternalComboButton* button = GetComboButton();
    // The button can only be hidden here, never shown again.
    if (button && button->GetVisible()) button->SetVisible(HasDropDownButton(picker));
    if (!FUpDown) return;
    HWND native = NativeUpDown();
    // With the skin on, the skin's up-down takes the place the button leaves and the native one is
    // hidden; with it off, the skin's up-down is hidden and the native one shown.
    if (FEngine && FEngine->IsSkinActive()) {
        FUpDown->SetVisible(!(button && button->GetVisible()));
        if (native) {
            ShowWindow(native, SW_HIDE);
            FNativeHidden = true;
        }
    } else {
        FUpDown->SetVisible(false);
        if (native) ShowWindow(native, SW_SHOW);
        FNativeHidden = false;
    }
}

void TlumSkinDateTimePicker::AfterMessage(TMessage& m) {
    TlumSkinExtComboboxLikeControl::AfterMessage(m);
    if ((m.Msg == CM_ENABLEDCHANGED || m.Msg == WM_ENABLE) && FUpDown && FUpDown->HandleAllocated())
        FUpDown->Invalidate();
    // A new window (another kind, mode or format) comes with a native up-down of its own, shown,
    // and may want the other one of button and up-down.
    if (m.Msg == CM_RECREATEWND) {
        ApplySkinColours();
        Repaint();
    }
}

void TlumSkinDateTimePicker::Restore() {
    TlumSkinExtComboboxLikeControl::Restore();
    FreeUpDown();
    // The native up-down is shown again only if the skin hid it.
    if (FNativeHidden) {
        if (HWND native = NativeUpDown()) ShowWindow(native, SW_SHOW);
        FNativeHidden = false;
    }
}

// ---- extended combo boxes

void TlumSkinComboBoxEx::AfterMessage(TMessage& m) {
    TlumSkinControlVCL::AfterMessage(m);
    // After the control draws an item, the frame is painted over it again.
    if (m.Msg == WM_DRAWITEM) Repaint();
}

void TlumSkinComboBoxEx::Paint() {
    auto* ex = dynamic_cast<TCustomComboBoxEx*>(GetControl());
    // The csExSimple style has no button to frame.
    if (!ex || ex->GetStyle() == csExSimple) return;
    HWND inner = ex->GetComboHandle();
    if (!inner) return;
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!LUMSkinUtils::GetComboBoxInfo(inner, &info)) return;
    const TColor border = SkinColor(this, SKIN2_CONTROLBORDERCOLOR);
    {
        // This scope gives the inner combo box's DC back before the dropped list is drawn.
        TWindowDC dc(inner);
        if (!dc) return;
        TBorrowedCanvas canvas(dc.Get());
        // The fill uses the control's Color where it has that property, and the skin's control
        // colour otherwise.
        PaintSkinComboFrame(canvas.Get(), ex->GetClientRect(), info.rcButton, border,
                            ex->HasProperty("Color") ? ex->GetColor() : SkinColor(this, SKIN2_CONTROLCOLOR),
                            SkinColor(this, SKIN2_CONTROLCOLOR), ex->GetBiDiMode() == bdRightToLeft, ex->GetEnabled());
    }
    // The dropped list gets the same frame, on its own window rather than on the screen.
    if (info.hwndList && IsWindowVisible(info.hwndList)) {
        RECT r;
        GetWindowRect(info.hwndList, &r);
        TWindowDC dc(info.hwndList, TWindowDC::daWindow);
        if (!dc) return;
        TBorrowedCanvas canvas(dc.Get());
        // The rectangle is the list's window size, placed at (0, 0) in its own coordinates.
        FrameRectColor(canvas.Get(), TRect(0, 0, r.right - r.left, r.bottom - r.top), border);
    }
}
