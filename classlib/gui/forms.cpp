// TCustomForm and TScreen.
#include "classlib/gui/forms.h"

#include <algorithm>

#include "classlib/gui/application.h"
#include "classlib/gui/gui_internal.h"
#include "classlib/gui/handles.h"
#include "classlib/gui/menus.h"

// ---- TScreen -------------------------------------------------------------------------------

int TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

// Vertical logical pixels per inch of the screen; 96 when no screen device context can be had.
int TScreen::GetPixelsPerInch() const {
    TWindowDC screen(nullptr);
    return screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
}

TRect TScreen::GetWorkAreaRect() const {
    // r is prefilled with the whole screen; the call's result is not checked, so that rectangle is
    // what remains if the call writes nothing.
    RECT r{0, 0, GetWidth(), GetHeight()};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return FromRECT(r);
}

void TScreen::SetCursor(TCursor cursor) {
    // Setting the same cursor again does nothing, not even the cursor move below.
    if (cursor == FCursor) return;
    FCursor = cursor;
    POINT p;
    GetCursorPos(&p);
    // Let the window under the mouse choose again.
    SetCursorPos(p.x, p.y);
    // crDefault is left to the window under the mouse after the move above; any other cursor is
    // set at once.
    if (cursor != crDefault) ::SetCursor(CursorHandle(cursor));
}

void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TScreen::SetActiveForm(TCustomForm* form) {
    // Setting the form that is already active raises nothing. Otherwise OnActiveFormChange runs
    // before the watchers, and both see FActiveForm already updated.
    if (form == FActiveForm) return;
    FActiveForm = form;
    if (OnActiveFormChange) OnActiveFormChange(this);
    FActiveFormWatchers(form);
}

void TScreen::SetActiveControl(TWinControl* control) {
    if (control == FActiveControl) return;
    FActiveControl = control;
    if (OnActiveControlChange) OnActiveControlChange(this);
}

// Registers ControlEvent with the control lifecycle, so that Screen follows focus and forgets
// destroyed controls; the registration is kept in FLifecycle.
TScreen::TScreen()
    : TComponent(nullptr),
      FLifecycle(ControlLifecycle().Add([this](TLifecycleEvent e, TControl* c) { ControlEvent(e, c); })) {}

void TScreen::ControlEvent(TLifecycleEvent event, TControl* control) {
    if (event == TLifecycleEvent::FocusChanged) {
        // dynamic_cast gives null for a control without a window, so focus on such a control
        // clears the active control.
        SetActiveControl(dynamic_cast<TWinControl*>(control));
        return;
    }
    // Every other event, Destroying or Destroyed, drops each reference to the control, so none of
    // these pointers outlives it.
    if (event == TLifecycleEvent::Created) return;
    if (FActiveControl == control) FActiveControl = nullptr;
    if (FActiveForm == control) FActiveForm = nullptr;
    // The form is compared as TControl*, so that both sides point at the same subobject.
    FForms.erase(std::remove_if(FForms.begin(), FForms.end(),
                                [control](TCustomForm* f) { return static_cast<TControl*>(f) == control; }),
                 FForms.end());
}

// ---- TCustomForm -----------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    BeginLoading();   // the derived constructor sets the stored properties
    FControlStyle = csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    FVisible = false;
    FParentFont = false;
    FParentColor = false;
    FColor = clBtnFace;
    FBrush->SetColor(FColor);
    FWidth = 320;
    FHeight = 240;
    // Every form joins Screen's list here; MDIChildCount and MDIChildren search that list.
    Screen->AddForm(this);
    // Each form also watches the lifecycle itself, to follow focus among its own controls.
    FLifecycle = ControlLifecycle().Add([this](TLifecycleEvent e, TControl* c) { ControlEvent(e, c); });
}

TCustomForm::~TCustomForm() {
    // OnDestroy runs first, while the form and its controls are still whole. An exception from it
    // is handed to the application instead of leaving the destructor.
    if (OnDestroy) {
        try {
            OnDestroy(this);
        } catch (...) {
            Application->HandleException(this);
        }
    }
    BeginDestroy();
    if (FFormStyle == fsMDIChild) {
        // While this is still an MDI child: its window goes through the client.
        DestroyComponents();
        DestroyHandle();
    }
    FreeStandInMenus();
}

void TCustomForm::AfterConstruction() {
    if (FConstructed) return;
    FConstructed = true;
    // FConstructed makes this run once, whether it is called by the creator, by CreateHandle or by
    // SetVisible: the loading begun in the constructor ends, then OnCreate runs.
    FinishLoading();
    DoCreate();
}

void TCustomForm::DoCreate() {
    if (!OnCreate) return;
    // An exception from OnCreate is reported through the application and does not stop
    // construction.
    try {
        OnCreate(this);
    } catch (...) {
        Application->HandleException(this);
    }
}

// Example: bsDialog with biSystemMenu and biMinimize gives WS_POPUP, WS_CAPTION, DS_MODALFRAME and
// WS_SYSMENU, but no minimise box; dialog and tool-window borders never get one here.
DWORD TCustomForm::WindowStyle() const {
    DWORD s = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    switch (FBorderStyle) {
        case bsNone: s |= WS_POPUP; break;
        case bsSingle: case bsToolWindow: s |= WS_CAPTION | WS_BORDER; break;
        case bsSizeable: case bsSizeToolWin: s |= WS_CAPTION | WS_THICKFRAME; break;
        case bsDialog: s |= WS_POPUP | WS_CAPTION | DS_MODALFRAME; break;
    }
    if (FBorderStyle != bsNone && (FBorderIcons & biSystemMenu)) {
        s |= WS_SYSMENU;
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons & biMinimize) s |= WS_MINIMIZEBOX;
            if (FBorderIcons & biMaximize) s |= WS_MAXIMIZEBOX;
        }
    }
    if (!FEnabled) s |= WS_DISABLED;
    return s;
}

DWORD TCustomForm::WindowExStyle() const {
    DWORD x = 0;
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) x |= WS_EX_TOOLWINDOW;
    if (FBorderStyle == bsDialog) x |= WS_EX_DLGMODALFRAME;
    if (FFormStyle == fsStayOnTop) x |= WS_EX_TOPMOST;
    // The help button is asked for only when neither a minimise nor a maximise button is.
    if (FBorderStyle != bsNone && (FBorderIcons & biHelp) && !(FBorderIcons & (biMinimize | biMaximize)))
        x |= WS_EX_CONTEXTHELP;
    return x;
}

// The owner, in this order: the MDI client for a child (which throws when there is no MDI frame),
// then the window that was active when ShowModal began, then the main form's window once it
// exists. The main form itself gets none.
HWND TCustomForm::ParentWindow() const {
    if (FFormStyle == fsMDIChild) return MDIParentClient();
    if (FModalOwner) return FModalOwner;
    TCustomForm* main = Application->GetMainForm();
    if (main && main != this && main->HandleAllocated()) return main->GetHandleIfAllocated();
    return nullptr;
}

void TCustomForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.Style = WindowStyle();
    p.ExStyle = WindowExStyle();
    p.WndParent = ParentWindow();
    if (FFormStyle == fsMDIChild) {
        // Its own class: the window is made by the MDI client, which runs its procedure first.
        p.WinClassName = AnsiString(ClassName()) + "MDIChild";
        if (FVisible) p.Style |= WS_VISIBLE;
        p.ExStyle |= WS_EX_MDICHILD;
    }
    // poDefault asks the system for both position and size, poDefaultPosOnly for position only and
    // poDefaultSizeOnly for size only.
    if (FPosition == poDefault || FPosition == poDefaultPosOnly) {
        p.X = CW_USEDEFAULT;
        p.Y = CW_USEDEFAULT;
    }
    if (FPosition == poDefault || FPosition == poDefaultSizeOnly) {
        p.Width = CW_USEDEFAULT;
        p.Height = CW_USEDEFAULT;
    }
}

void TCustomForm::CreateHandle() {
    // AfterConstruction comes first, so OnCreate has run before any window exists. A client size
    // asked for earlier is corrected once the real frame can be measured.
    AfterConstruction();
    if (HandleAllocated()) return;
    TWinControl::CreateHandle();
    // An icon assigned before the window existed is sent now.
    if (!FIcon.Empty()) SetIcon(FIcon.GetHandle());
    ApplyPendingClientSize();
}

void TCustomForm::SetIcon(HICON icon) {
    // The handle is stored even without a window and is sent as both the large and the small icon
    // once one exists.
    if (icon != FIcon.GetHandle()) FIcon.SetHandle(icon);
    if (!HandleAllocated()) return;
    SendMessageA(FHandle, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(FHandle, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

// Outer size for a client size, by this form's style.
static SIZE OuterSize(DWORD style, DWORD exStyle, int cw, int ch) {
    RECT r{0, 0, cw, ch};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void TCustomForm::ApplyPendingClientSize() {
    // -1 in either field means that nothing is pending. Example: FWidth 336 with a real client 320
    // wide and 400 wanted gives an outer width of 336 + 80 = 416; the height is adjusted the same
    // way.
    if (!HandleAllocated() || (FPendingClientWidth < 0 && FPendingClientHeight < 0)) return;
    RECT c;
    ::GetClientRect(FHandle, &c);
    int w = FWidth, h = FHeight;
    if (FPendingClientWidth >= 0) w += FPendingClientWidth - (c.right - c.left);
    if (FPendingClientHeight >= 0) h += FPendingClientHeight - (c.bottom - c.top);
    // Cleared before SetBounds, so that a WM_SIZE it causes does not apply the same values a
    // second time.
    FPendingClientWidth = FPendingClientHeight = -1;
    SetBounds(FLeft, FTop, w, h);
}

void TCustomForm::SetClientSize(int width, int height) {
    // The client of a minimised or maximised window is not the size to change: the wish is stored
    // and applied by the WM_SIZE that restores the window.
    if (HandleAllocated() && (IsIconic(FHandle) || IsZoomed(FHandle))) {
        // The size of the form's normal place: taken when it is restored, where it is.
        FPendingClientWidth = width;
        FPendingClientHeight = height;
        return;
    }
    if (HandleAllocated()) {
        TWinControl::SetClientSize(width, height);
        return;
    }
    // Without a window the outer size is computed from the styles, and the wanted client size
    // stays pending so that CreateHandle corrects it against the real frame. The values are saved
    // and restored around SetBounds, so they are the ones still pending afterwards.
    FPendingClientWidth = width;
    FPendingClientHeight = height;
    SIZE s = OuterSize(WindowStyle(), WindowExStyle(), width, height);
    int pw = FPendingClientWidth, ph = FPendingClientHeight;
    SetBounds(FLeft, FTop, s.cx, s.cy);
    FPendingClientWidth = pw;
    FPendingClientHeight = ph;
}

TRect TCustomForm::GetClientRect() const {
    if (HandleAllocated()) return TWinControl::GetClientRect();
    // Without a window the frame is measured by adjusting an empty client rectangle, and the
    // client is what is left of the outer size, never below zero. A pending client size wins over
    // that.
    SIZE frame = OuterSize(WindowStyle(), WindowExStyle(), 0, 0);
    int w = FPendingClientWidth >= 0 ? FPendingClientWidth : std::max(0, static_cast<int>(FWidth - frame.cx));
    int h = FPendingClientHeight >= 0 ? FPendingClientHeight : std::max(0, static_cast<int>(FHeight - frame.cy));
    return TRect(0, 0, w, h);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (style == FBorderStyle) return;
    FBorderStyle = style;
    // A new frame changes the outer size needed for the same client. With a window, the window is
    // recreated; without one, the pending client size is asked for again, so the outer size is
    // recomputed for the new style.
    if (HandleAllocated()) RecreateWnd();
    else if (FPendingClientWidth >= 0 || FPendingClientHeight >= 0) SetClientSize(GetClientWidth(), GetClientHeight());
}

void TCustomForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == FBorderIcons) return;
    FBorderIcons = icons;
    // The icons change the caption's style bits and are handled as in SetBorderStyle.
    if (HandleAllocated()) RecreateWnd();
    else if (FPendingClientWidth >= 0 || FPendingClientHeight >= 0) SetClientSize(GetClientWidth(), GetClientHeight());
}

void TCustomForm::SetFormStyle(TFormStyle style) {
    if (style == FFormStyle) return;
    // Entering or leaving either MDI style changes which window is created (a client, or creation
    // through one), so only recreating the window applies it.
    const bool mdiChange = style == fsMDIForm || style == fsMDIChild || FFormStyle == fsMDIForm ||
                           FFormStyle == fsMDIChild;
    FFormStyle = style;
    if (mdiChange) {
        // The client, or the child's place in one, exists only from creation on.
        if (HandleAllocated()) RecreateWnd();
        return;
    }
    // Any other change only moves the window into or out of the topmost band; without a window,
    // WindowExStyle gives WS_EX_TOPMOST at creation.
    if (HandleAllocated())
        SetWindowPos(FHandle, style == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::GetWindowState() const {
    // A shown window reports its real state, so a minimise or maximise done by the user is seen;
    // otherwise the stored state is returned.
    if (HandleAllocated() && IsWindowVisible(FHandle)) {
        if (IsIconic(FHandle)) return wsMinimized;
        if (IsZoomed(FHandle)) return wsMaximized;
        return wsNormal;
    }
    return FWindowState;
}

void TCustomForm::SetWindowState(TWindowState state) {
    // Stored even without a shown window; ShowWindowNow uses it on the next show.
    FWindowState = state;
    if (HandleAllocated() && IsWindowVisible(FHandle))
        ShowWindow(FHandle, state == wsMaximized ? SW_MAXIMIZE : state == wsMinimized ? SW_MINIMIZE : SW_RESTORE);
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    FActiveControl = control;
    // Focus moves only when this form is the active, visible window and the control can take
    // focus. Otherwise the control is just remembered, and WM_ACTIVATE focuses it later.
    if (control && HandleAllocated() && IsWindowVisible(FHandle) && GetActiveWindow() == FHandle &&
        control->CanFocus())
        ::SetFocus(control->GetHandle());
}

void TCustomForm::FocusChanged(TWinControl* control) {
    // FActiveControl follows even when focus returns to the control that already had it.
    FActiveControl = control;
    if (control == FFocusedControl) return;
    TWinControl* old = FFocusedControl;
    FFocusedControl = control;
    // CM_EXIT goes to the old control before CM_ENTER goes to the new one. If the exit handler
    // moved focus elsewhere, FFocusedControl no longer equals control and the enter is skipped.
    if (old) old->Perform(CM_EXIT);
    if (FFocusedControl == control && control) control->Perform(CM_ENTER);
}

void TCustomForm::ControlEvent(TLifecycleEvent event, TControl* control) {
    switch (event) {
        case TLifecycleEvent::FocusChanged:
            // Only for controls whose parent form is this one, and not while this form is being
            // destroyed.
            if (control != this && !IsDestroying() && GetParentForm(control) == this)
                FocusChanged(static_cast<TWinControl*>(control));
            break;
        case TLifecycleEvent::Destroying:
        // Both Destroying and Destroyed drop the pointers, whichever arrives first.
        case TLifecycleEvent::Destroyed:
            if (FActiveControl == control) FActiveControl = nullptr;
            if (FFocusedControl == control) FFocusedControl = nullptr;
            break;
        case TLifecycleEvent::Created:
            break;
    }
}

bool TCustomForm::Active() const { return HandleAllocated() && GetActiveWindow() == FHandle; }

TCanvas* TCustomForm::GetCanvas() {
    // Made on first use and kept for the form's life.
    if (!FCanvas) FCanvas = std::make_unique<TControlCanvas>(this);
    return FCanvas.get();
}

void TCustomForm::PaintWindow(HDC dc) {
    // Without OnPaint nothing is drawn and no canvas is made.
    if (!OnPaint) return;
    GetCanvas();
    FCanvas->PaintOn(dc, [this] { Paint(); });
}

void TCustomForm::Paint() {
    if (OnPaint) OnPaint(this);
}

bool TCustomForm::Showing() const { return HandleAllocated() && IsWindowVisible(FHandle); }

// ---- showing and closing ------------------------------------------------------------------

void TCustomForm::PlaceOnShow() {
    // Example: poMainFormCenter over a shown main form at (100, 100), 800 by 600, puts a 400 by
    // 300 form at (300, 250). Owner and main-form centring both use the main form and fall back to
    // the screen when the main form is this one or hidden. Screen and desktop centring use the
    // full screen, not the work area, and every other position keeps the bounds.
    TRect area(0, 0, Screen->GetWidth(), Screen->GetHeight());
    switch (FPosition) {
        case poMainFormCenter:
        case poOwnerFormCenter: {
            TCustomForm* main = Application->GetMainForm();
            if (main && main != this && main->Showing()) {
                area = main->GetBoundsRect();
                break;
            }
            [[fallthrough]];
        }
        case poScreenCenter:
        case poDesktopCenter:
            break;
        default:
            return;
    }
    SetBounds(area.Left + (area.Width() - FWidth) / 2, area.Top + (area.Height() - FHeight) / 2, FWidth, FHeight);
}

void TCustomForm::ShowWindowNow() {
    // The stored state picks the show command, so a form set to maximised or minimised appears
    // that way.
    int cmd = SW_SHOWNORMAL;
    if (FWindowState == wsMaximized) cmd = SW_SHOWMAXIMIZED;
    else if (FWindowState == wsMinimized) cmd = SW_SHOWMINIMIZED;
    ShowWindow(FHandle, cmd);
    if (FFormStyle == fsMDIChild) {
        // The client activates its children; the frame is the one brought forward.
        if (HWND client = ::GetParent(FHandle)) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(FHandle), 0);
        if (HWND frame = ::GetParent(::GetParent(FHandle))) SetForegroundWindow(frame);
        return;
    }
    // A top-level form brings itself to the foreground.
    SetForegroundWindow(FHandle);
}

void TCustomForm::Show() {
    SetVisible(true);
    // A form already shown is raised to the top of the z-order, without moving or sizing it.
    if (HandleAllocated() && IsWindowVisible(FHandle))
        SetWindowPos(FHandle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::SetVisible(bool visible) {
    if (visible) {
        // There is nothing to do only when the form is marked visible and its window really shows.
        if (FVisible && HandleAllocated() && IsWindowVisible(FHandle)) return;
        FVisible = true;
        // The order is OnCreate (once), a window, its place, then OnShow while fsShowing is set,
        // and only then is the window shown, so OnShow sees a placed window that is still hidden.
        AfterConstruction();
        HandleNeeded();
        PlaceOnShow();
        FFormState |= fsShowing;
        try {
            DoShow();
        } catch (...) {
            Application->HandleException(this);
        }
        FFormState &= ~fsShowing;
        if (!FVisible || !HandleAllocated()) return;   // hidden or freed while showing
        ShowWindowNow();
        // When no control has been chosen yet, SelectFirst picks one.
        if (!FActiveControl) SelectFirst();
    } else {
        if (!FVisible) return;
        FVisible = false;
        // OnHide runs before the window disappears; an exception from it is reported and the
        // window is still hidden.
        try {
            DoHide();
        } catch (...) {
            Application->HandleException(this);
        }
        if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
    }
}

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
    if (OnHide) OnHide(this);
}
void TCustomForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}
void TCustomForm::Activate() {
    if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
    if (OnDeactivate) OnDeactivate(this);
}

bool TCustomForm::CloseQuery() {
    // Closing is allowed unless OnCloseQuery clears the flag.
    bool canClose = true;
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A modal form only sets its result here; the ShowModal loop then calls CloseModal, which asks
    // OnCloseQuery.
    if (FFormState & fsModal) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    // An MDI child cannot hide from its frame: it shrinks to an icon, as the system's do.
    TCloseAction action = FFormStyle != fsMDIChild ? caHide : (FBorderIcons & biMinimize) ? caMinimize : caNone;
    DoClose(action);
    if (action == caNone) return;
    // Closing the main form ends the application for every action except caNone.
    if (Application->GetMainForm() == this) {
        Application->Terminate();
        return;
    }
    // caFree, or any other action, ends in Release.
    if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::CloseModal() {
    TCloseAction action = caNone;
    // Refused by OnCloseQuery, or set to caNone by OnClose: the result goes back to mrNone and the
    // modal loop continues. caHide and caMinimize end the loop, and hiding is left to ShowModal's
    // cleanup.
    if (CloseQuery()) {
        action = caHide;
        DoClose(action);
    }
    if (action == caNone)
        FModalResult = mrNone;
    else if (action == caFree)
        Release();
}

void TCustomForm::Release() {
    // The form is handed to the application's window in a posted message carrying this pointer, so
    // whatever is done with it happens after the current message returns. Nothing is posted when
    // the application has no window.
    HWND util = Application->GetHandle();
    if (util) PostMessageA(util, gui_internal::WM_PW_RELEASE, 0, reinterpret_cast<LPARAM>(this));
}

namespace {

// Disables the visible, enabled windows of the calling thread for a modal loop and remembers
// exactly those, so EnableAll never enables a window that was disabled before.
struct TaskWindows {
    std::vector<HWND> list;
    static BOOL CALLBACK Disable(HWND w, LPARAM p) {
        auto* self = reinterpret_cast<TaskWindows*>(p);
        if (IsWindowVisible(w) && IsWindowEnabled(w)) {
            self->list.push_back(w);
            EnableWindow(w, FALSE);
        }
        // TRUE keeps the enumeration going over every window of the thread.
        return TRUE;
    }
    void DisableAll() { EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this)); }
    void EnableAll() {
        // A window destroyed meanwhile is skipped through IsWindow.
        for (HWND w : list)
            if (IsWindow(w)) EnableWindow(w, TRUE);
        list.clear();
    }
};

}  // namespace

int TCustomForm::ShowModal() {
    // Refused when the form is already shown, disabled, or already modal.
    if ((FVisible && HandleAllocated() && IsWindowVisible(FHandle)) || !FEnabled || (FFormState & fsModal))
        throw Exception("Cannot make a visible window modal");
    // Any mouse capture is cancelled first, so that no drag continues into the modal loop.
    if (GetCapture()) SendMessageA(GetCapture(), WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    HWND active = GetActiveWindow();
    FFormState |= fsModal;
    // The window active before, if it is another one, becomes the owner through ParentWindow. An
    // existing window is re-owned at once; a new one gets the owner at creation.
    FModalOwner = active && active != FHandle ? active : nullptr;
    if (HandleAllocated()) SetWindowLongPtrA(FHandle, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(ParentWindow()));
    TaskWindows disabled;
    // Windows are disabled before Show: this form is still hidden, so it is not among them and
    // stays usable.
    disabled.DisableAll();
    // Restore runs on every exit, normal or by exception. It clears the modal state, hides the
    // form, re-enables the windows and reactivates the window that was active before.
    struct Restore {
        TCustomForm* form;
        TaskWindows& windows;
        HWND active;
        ~Restore() {
            form->FFormState &= ~fsModal;
            form->FModalOwner = nullptr;
            if (form->FVisible) form->Hide();
            windows.EnableAll();
            if (active && IsWindow(active)) SetActiveWindow(active);
        }
    } restore{this, disabled, active};
    Show();
    FModalResult = mrNone;
    do {
        // One message at a time. Terminate ends the loop with mrCancel without asking the form;
        // otherwise a result set by a handler or by Close goes through CloseModal, which may set
        // it back to mrNone.
        Application->HandleMessage();
        if (Application->GetTerminated())
            FModalResult = mrCancel;
        else if (FModalResult != mrNone)
            CloseModal();
    } while (FModalResult == mrNone);
    return FModalResult;
}

// ---- messages -------------------------------------------------------------------------------

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_CLOSE:
            // WM_CLOSE never reaches the default handling, which would destroy the window; Close
            // decides instead.
            Close();
            return;
        case WM_GETMINMAXINFO: {
            // The default limits come first, then the constraints' minimums where they are above
            // zero; the maximums stay as the system gives them.
            DefaultHandler(m);
            auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
            if (FConstraints.GetMinWidth() > 0) info->ptMinTrackSize.x = FConstraints.GetMinWidth();
            if (FConstraints.GetMinHeight() > 0) info->ptMinTrackSize.y = FConstraints.GetMinHeight();
            m.Result = 0;
            return;
        }
        case WM_SYSCOLORCHANGE:
            DefaultHandler(m);
            // Controls are told of a system colour change after the default handling.
            NotifyControls(CM_SYSCOLORCHANGE);
            return;
        case WM_SIZE:
            TWinControl::WndProc(m);
            // A restore applies a client size asked for while the window was minimised or
            // maximised.
            if (m.WParam == SIZE_RESTORED) ApplyPendingClientSize();
            return;
        case WM_MDIACTIVATE:
            // An MDI child's activation inside its frame.
            if (FFormStyle == fsMDIChild) {
                // lParam names the child being activated and wParam the one losing activation. The
                // frame's menu is merged with the new child's, and goes back to its own when no
                // child follows.
                if (reinterpret_cast<HWND>(m.LParam) == FHandle) {
                    Activate();
                    MergeChildMenu(MDIFrameOf(this), this);
                } else if (reinterpret_cast<HWND>(m.WParam) == FHandle) {
                    Deactivate();
                    if (!m.LParam) MergeChildMenu(MDIFrameOf(this), nullptr);
                }
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(m.WParam) != WA_INACTIVE) {
                Screen->SetActiveForm(this);
                Activate();
                // A nonzero HIWORD means the form is minimised. Otherwise the remembered control
                // regains focus and the message ends here, so the default handling does not move
                // focus to the form itself.
                if (!HIWORD(m.WParam)) {
                    if (FActiveControl && FActiveControl->CanFocus() && FActiveControl->HandleAllocated()) {
                        ::SetFocus(FActiveControl->GetHandleIfAllocated());
                        return;
                    }
                }
            } else {
                Deactivate();
            }
            break;
        case CM_DIALOGKEY: {
            WORD key = static_cast<WORD>(m.WParam);
            switch (key) {
                case VK_TAB:
                    // Ctrl+Tab is left alone; Tab moves forward from the active control and
                    // Shift+Tab moves back.
                    if (GetKeyState(VK_CONTROL) >= 0) {
                        SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
                        m.Result = 1;
                        return;
                    }
                    break;
                case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
                    // The arrow keys move among the active control's siblings: right and down go
                    // forward, left and up go back.
                    if (FActiveControl && FActiveControl->GetParent()) {
                        FActiveControl->GetParent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN,
                                                               false);
                        m.Result = 1;
                        return;
                    }
                    break;
                default:
                    break;
            }
            // Keys not handled here are offered to the child controls.
            Broadcast(m);
            return;
        }
        default:
            break;
    }
    TWinControl::WndProc(m);
}

TMainMenu* TCustomForm::GetMenu() { return GetFormMenu(this); }
void TCustomForm::SetMenu(TMainMenu* menu) { SetFormMenu(this, menu); }

// ---- MDI ------------------------------------------------------------------------------------

namespace {

// The first command number the MDI client gives the window-menu items of its children (menu
// items of ours stay below it).
const UINT kFirstMDIChildId = 0xFF00;

// The MDI child whose window WM_MDICREATE is making (its first messages arrive before the
// client's answer).
thread_local TCustomForm* tlsMDICreating = nullptr;

}  // namespace

HWND TCustomForm::MDIParentClient() const {
    TCustomForm* main = Application->GetMainForm();
    // A child needs a main form that is an MDI frame; HandleNeeded makes the frame's window and,
    // with it, the client.
    if (!main || main == this || main->FFormStyle != fsMDIForm)
        throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    main->HandleNeeded();
    if (!main->FClientHandle) throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
    return main->FClientHandle;
}

LRESULT CALLBACK TCustomForm::MDIChildClassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TWinControl* c = FindControl(wnd);
    // Messages for a window that no form owns yet are the first ones of a child being created
    // through WM_MDICREATE, before the client returns its handle. The form waiting in
    // tlsMDICreating takes the window, and only that one window, since the slot is then cleared.
    if (!c) {
        c = tlsMDICreating;
        if (!c) return DefMDIChildProcA(wnd, msg, wParam, lParam);
        tlsMDICreating = nullptr;
        c->Attach(wnd);
    }
    return c->Route(msg, wParam, lParam);
}

void TCustomForm::CreateWnd() {
    if (FFormStyle == fsMDIChild) {
        TCreateParams p;
        CreateParams(p);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        // The class is registered once per form class name; later children reuse it.
        if (!GetClassInfoExA(gui_internal::Instance(), p.WinClassName.c_str(), &wc)) {
            wc = WNDCLASSEXA{};
            wc.cbSize = sizeof wc;
            wc.style = p.ClassStyle;
            wc.lpfnWndProc = MDIChildClassProc;
            wc.hInstance = gui_internal::Instance();
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            // The program's icon named MAINICON, or the system's application icon when there is
            // none.
            wc.hIcon = LoadIconA(gui_internal::Instance(), "MAINICON");
            if (!wc.hIcon) wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
            wc.lpszClassName = p.WinClassName.c_str();
            if (!RegisterClassExA(&wc)) ThrowLastError(("RegisterClassEx " + p.WinClassName).c_str());
        }
        CreateWindowHandle(p);
        return;
    }
    TWinControl::CreateWnd();
    // The menu set while the window did not exist (a frame's client finds it there).
    if (TMainMenu* menu = GetMenu()) ::SetMenu(FHandle, menu->GetHandle());
    // A frame creates its client after its own window and menu exist.
    if (FFormStyle == fsMDIForm) CreateMDIClient();
}

void TCustomForm::CreateWindowHandle(const TCreateParams& p) {
    if (FFormStyle != fsMDIChild) {
        TWinControl::CreateWindowHandle(p);
        return;
    }
    MDICREATESTRUCTA create{};
    create.szClass = p.WinClassName.c_str();
    create.szTitle = p.Caption.c_str();
    create.hOwner = gui_internal::Instance();
    create.x = p.X;
    create.y = p.Y;
    create.cx = p.Width;
    create.cy = p.Height;
    // An MDI child is a child window, never a popup.
    create.style = p.Style & ~static_cast<DWORD>(WS_POPUP);
    // The previous value is kept and put back, so that a child created from inside another child's
    // creation messages does not lose the outer one.
    TCustomForm* previous = tlsMDICreating;
    tlsMDICreating = this;
    HWND w = reinterpret_cast<HWND>(
        SendMessageA(p.WndParent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&create)));
    tlsMDICreating = previous;
    if (!w) ThrowLastError(("WM_MDICREATE " + p.WinClassName).c_str());
    // Attached here only if the class procedure has not already done it.
    if (!FHandle) Attach(w);
}

void TCustomForm::CreateMDIClient() {
    CLIENTCREATESTRUCT create{};
    TMenu* menu = FWindowMenu ? FWindowMenu->GetParentMenu() : nullptr;
    // The client's window-list menu is given only when the window-menu item belongs to this form's
    // own menu.
    create.hWindowMenu = menu && menu == GetMenu() ? FWindowMenu->GetHandle() : nullptr;
    // The commands of the client's window-list items start at kFirstMDIChildId.
    create.idFirstChild = kFirstMDIChildId;
    RECT r;
    ::GetClientRect(FHandle, &r);
    FClientHandle = CreateWindowExA(WS_EX_CLIENTEDGE, "MDICLIENT", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL,
                                    0, 0, r.right, r.bottom, FHandle, nullptr, gui_internal::Instance(), &create);
    if (!FClientHandle) ThrowLastError("CreateWindowEx MDICLIENT");
    // The client goes to the bottom of the z-order, so that controls aligned on the frame stay
    // above it.
    SetWindowPos(FClientHandle, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::DestroyWnd() {
    if (FFormStyle == fsMDIChild && FHandle) {
        // Through the client, so that it forgets the child and its window-menu item.
        HWND client = ::GetParent(FHandle);
        // The caption is kept for a window recreated later.
        if (!IsDestroying()) FText = GetText();
        FControlState |= csDestroyingHandle;
        // The frame is looked up while the child's window still exists, before WM_MDIDESTROY
        // destroys it.
        TCustomForm* frame = MDIFrameOf(this);
        if (client) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(FHandle), 0);
        // The frame's menu bar drops this one's menu for the next active child's.
        MergeActiveChildMenu(frame);
        // Destroyed here only if the client has not already done it; Detach then forgets the
        // handle either way.
        if (FHandle && IsWindow(FHandle)) DestroyWindow(FHandle);
        Detach();
        FControlState &= ~csDestroyingHandle;
        return;
    }
    // A window takes its menu with it: the menu is ours, for the next window.
    TMainMenu* menu = GetMenu();
    // Only when the window still shows this form's own menu.
    if (menu && FHandle && menu->HandleAllocated() && ::GetMenu(FHandle) == menu->GetHandle()) ::SetMenu(FHandle, nullptr);
    TWinControl::DestroyWnd();
    FClientHandle = nullptr;   // went with the frame
    FreeStandInMenus();
}

void TCustomForm::DefaultHandler(TMessage& m) {
    // With no window there is nothing to do, and Result is left as it was.
    if (!FHandle) return;
    if (FFormStyle == fsMDIForm) {
        // Frames and children go through the system's MDI default procedures, which handle their
        // MDI behaviour such as maximised children and the window list.
        m.Result = DefFrameProcA(FHandle, FClientHandle, m.Msg, m.WParam, m.LParam);
        return;
    }
    if (FFormStyle == fsMDIChild) {
        m.Result = DefMDIChildProcA(FHandle, m.Msg, m.WParam, m.LParam);
        return;
    }
    TWinControl::DefaultHandler(m);
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) {
    // The base aligns the controls and leaves in rect the space that remains; a negative remainder
    // is sized as zero.
    TWinControl::AlignControls(control, rect);
    // The client fills what the aligned controls leave.
    if (FClientHandle)
        SetWindowPos(FClientHandle, HWND_BOTTOM, rect.Left, rect.Top, std::max(0, rect.Width()),
                     std::max(0, rect.Height()), SWP_NOACTIVATE);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    // A window-menu item being removed is forgotten, and the client is told unless the form itself
    // is going away.
    if (operation == opRemove && component == FWindowMenu) {
        FWindowMenu = nullptr;
        if (FClientHandle && !IsDestroying()) {
            SendMessageA(FClientHandle, WM_MDISETMENU, 0, 0);
            DrawMenuBar(FHandle);
        }
    }
}

void TCustomForm::SetWindowMenu(TMenuItem* item) {
    if (item == FWindowMenu) return;
    ReplaceReference(FWindowMenu, item);
    // The client is told only when it exists; otherwise CreateMDIClient reads FWindowMenu when it
    // makes the client.
    WindowMenuChanged();
}

void TCustomForm::WindowMenuChanged() {
    if (!FClientHandle) return;
    // Same rule as CreateMDIClient: the window menu counts only when it hangs in this form's main
    // menu; otherwise null is sent.
    TMenu* menu = FWindowMenu ? FWindowMenu->GetParentMenu() : nullptr;
    HMENU windowMenu = menu && menu == GetMenu() ? FWindowMenu->GetHandle() : nullptr;
    SendMessageA(FClientHandle, WM_MDISETMENU, 0, reinterpret_cast<LPARAM>(windowMenu));
    DrawMenuBar(FHandle);
}

void TCustomForm::ShowFrameMenu(HMENU menu, HMENU windowMenu) {
    if (!FHandle) return;
    // Without a client the menu is simply set, and null hides the bar.
    if (!FClientHandle) {
        ::SetMenu(FHandle, menu);
        return;
    }
    if (menu) {
        // The client takes out of the stand-in what it put there (it works on the bar shown).
        if (FStandInMenu) ::SetMenu(FHandle, FStandInMenu);
        SendMessageA(FClientHandle, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), reinterpret_cast<LPARAM>(windowMenu));
        if (::GetMenu(FHandle) != menu) ::SetMenu(FHandle, menu);
        FreeStandInMenus();
    } else {
        if (!FStandInMenu) FStandInMenu = CreateMenu();
        if (!FStandInWindowMenu && windowMenu) FStandInWindowMenu = CreatePopupMenu();
        SendMessageA(FClientHandle, WM_MDISETMENU, reinterpret_cast<WPARAM>(FStandInMenu),
                     reinterpret_cast<LPARAM>(windowMenu ? FStandInWindowMenu : nullptr));
        ::SetMenu(FHandle, nullptr);
    }
    DrawMenuBar(FHandle);
}

// What the client may have left in them is not ours to destroy: a maximised child's system menu.
void TCustomForm::FreeStandInMenus() {
    // Items are removed by position, which detaches them without destroying their submenus; then
    // the emptied menu is destroyed and the field is cleared.
    for (HMENU* menu : {&FStandInMenu, &FStandInWindowMenu}) {
        if (!*menu) continue;
        while (GetMenuItemCount(*menu) > 0) RemoveMenu(*menu, 0, MF_BYPOSITION);
        DestroyMenu(*menu);
        *menu = nullptr;
    }
}

TCustomForm* TCustomForm::GetActiveMDIChild() const {
    if (!FClientHandle) return nullptr;
    // Null when no child is active or the active window belongs to no form.
    auto active = reinterpret_cast<HWND>(SendMessageA(FClientHandle, WM_MDIGETACTIVE, 0, 0));
    return dynamic_cast<TCustomForm*>(FindControl(active));
}

int TCustomForm::MDIChildCount() const {
    int count = 0;
    if (!FClientHandle) return 0;
    // Counted from Screen's forms: only children that have a window whose parent is this client.
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f->FFormStyle == fsMDIChild && f->FHandle && ::GetParent(f->FHandle) == FClientHandle) ++count;
    }
    return count;
}

TCustomForm* TCustomForm::MDIChildren(int index) const {
    if (FClientHandle && index >= 0) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            TCustomForm* f = Screen->Forms(i);
            // index counts down past each matching child, in the order of Screen's list.
            if (f->FFormStyle == fsMDIChild && f->FHandle && ::GetParent(f->FHandle) == FClientHandle && index-- == 0)
                return f;
        }
    }
    // Also thrown when there is no client or the index is negative.
    throw EListError("MDI child index out of bounds");
}

void TCustomForm::Cascade() {
    // Like the other arranging calls below, this does nothing without a client.
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDICASCADE, 0, 0);
}

void TCustomForm::Tile() {
    // FTileMode picks horizontal or vertical tiling.
    if (FClientHandle)
        SendMessageA(FClientHandle, WM_MDITILE, FTileMode == tbHorizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

void TCustomForm::ArrangeIcons() {
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDIICONARRANGE, 0, 0);
}

void TCustomForm::Next() {
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDINEXT, 0, 0);
}

void TCustomForm::Previous() {
    // lParam 1 steps to the previous child instead of the next.
    if (FClientHandle) SendMessageA(FClientHandle, WM_MDINEXT, 0, 1);
}
