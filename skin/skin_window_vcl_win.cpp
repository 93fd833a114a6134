/*
 * Binds the generic skinned frame to a VCL form: it finds the form behind a window handle, hooks
 * its window procedure, and swaps the form's native main menu, system menu, colour and size limits
 * for the skin's menu bar and frame. Attach sets up the hook, the lifecycle listener, the
 * application-wide shortcut handler and the menu bar, and Detach takes them down again in reverse
 * order. SaveOriginalState records the native metrics before skinning starts. SetSkinnedImpl
 * applies or undoes the skin, and FApplied makes each direction run once per change. Calls that
 * can free this object are bracketed by a copy of FAlive that is checked afterwards, and a nested
 * component drops the saved or child menu when the application frees it.
 */
#include "skin/skin_window_vcl_win.h"

#include <algorithm>

#include "classlib/gui/application.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_keys.h"
#include "skin/skin_menu_win.h"
#include "skin/skin_utils_win.h"
#include "skin/skin_messages.h"
#include "skin/skin_registry_win.h"

namespace {

// Makes Windows recompute the non-client area (a WM_NCCALCSIZE follows) without moving, sizing,
// reordering or activating the window.
constexpr UINT kFrameChanged = SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// Clearing WS_SYSMENU stops Windows from drawing its own caption buttons and system menu. The
// style is written only when the bit is actually set.
void RemoveSysMenu(HWND h) {
    const LONG style = GetWindowLongA(h, GWL_STYLE);
    if (style & WS_SYSMENU) SetWindowLongA(h, GWL_STYLE, style & ~WS_SYSMENU);
}

// The native menu bar's rows above the client area (its line below included); 19 when the
// system does not say.
int NativeMenuBarHeight(HWND h) {
    if (!GetMenu(h)) return 0;
    MENUBARINFO info{};
    info.cbSize = sizeof info;
    if (GetMenuBarInfo(h, OBJID_MENU, 0, &info) && info.rcBar.bottom > info.rcBar.top) {
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        // Measured in screen coordinates from the bar's top to the client's top, so the line under
        // the bar is included: a bar top at 130 and a client origin at 150 give 20.
        const int height = origin.y - info.rcBar.top;
        if (height > 0) return height;
    }
    return 19;
}

// The client size of the window's normal place: a minimised or maximised window's own client
// is not it.
SIZE NormalClientSize(HWND h) {
    RECT client{};
    ::GetClientRect(h, &client);
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    // A normal window, or one whose placement cannot be read, uses its own client size.
    if ((!IsIconic(h) && !IsZoomed(h)) || !GetWindowPlacement(h, &place)) return SIZE{client.right, client.bottom};
    RECT frame{0, 0, 0, 0};
    // On an empty rectangle, AdjustWindowRectEx yields the frame thickness, so its width and
    // height are the whole non-client size. A normal rectangle 800 wide with a frame 16 wide gives
    // a client 784 wide.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), GetMenu(h) != nullptr,
                       static_cast<DWORD>(GetWindowLongA(h, GWL_EXSTYLE)));
    const RECT& r = place.rcNormalPosition;
    return SIZE{(r.right - r.left) - (frame.right - frame.left), (r.bottom - r.top) - (frame.bottom - frame.top)};
}

}  // namespace

// Forgets the saved menu when the application frees it while it is away from the form.
class TlumSkinWindowVCL::TMenuWatch : public TComponent {
public:
    explicit TMenuWatch(TlumSkinWindowVCL* window) : TComponent(nullptr), FWindow(window) {}
    const char* ClassName() const override { return "TlumSkinMenuWatch"; }
protected:
    // Runs for the menus registered through FreeNotification. A removed component first leaves the
    // window list. The child menu's pointers are cleared and the bar is rebuilt without it. The
    // saved menu's removal empties and hides the bar, because the bar's items came from that menu.
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation != opRemove) return;
        auto& list = FWindow->FWindowListItems;
        list.erase(std::remove(list.begin(), list.end(), component), list.end());
        if (component == FWindow->FChildMenu) {
            FWindow->FChildMenu = nullptr;
            FWindow->FBuiltChildMenu = nullptr;
            if (FWindow->FApplied && !FWindow->FDestroying) FWindow->RebuildMenuBar(true);
            return;
        }
        if (component != FWindow->FSavedMenu) return;
        FWindow->FSavedMenu = nullptr;
        FWindow->FBuiltMenu = nullptr;
        if (FWindow->FMenuBar) {
            FWindow->FMenuBar->SetItems({});
            FWindow->FMenuBar->Hide();
        }
    }
private:
    TlumSkinWindowVCL* FWindow;
};

TlumSkinWindowVCL::TlumSkinWindowVCL(bool fromHook, TlumSkinEngine* engine) : TlumSkinWindow(fromHook, engine) {}

// Null before Attach and after Detach, because FMenuWatch is created in the one and reset in the
// other.
TComponent* TlumSkinWindowVCL::MenuWatch() const { return FMenuWatch.get(); }

// Teardown guards itself with FTornDown, so an earlier teardown makes this call do nothing.
TlumSkinWindowVCL::~TlumSkinWindowVCL() { Teardown(); }

void TlumSkinWindowVCL::Attach(HWND handle) {
    // Only a VCL form can be skinned here; any other handle throws and leaves nothing attached.
    FForm = FindFormByHandle(handle);
    if (!FForm) throw Exception("LUMSkin: Skinning form failed!");
    // A disabled tag of 0 excludes no form. Otherwise a form whose tag matches stays unskinned,
    // because FAllowed false keeps Drawing false.
    FAllowed = FEngine->GetDisabledTag() == 0 || FForm->GetTag() != FEngine->GetDisabledTag();
    FShowOnceDone = FMinWidthSet = FMinHeightSet = false;
    FToolBarUnderMenuKnown = false;
    FShiftedBy = 0;
    FMenuBar = std::make_unique<TlumSkinMenuBar>(FEngine);
    FMenuBar->SetParent(FForm);
    FMenuWatch = std::make_unique<TMenuWatch>(this);
    if (FForm->GetFormStyle() != fsMDIChild) {   // a child's keys are its frame's to handle
        // While the skin is applied, SetSkinnedImpl detaches the form's menu, so its shortcuts are
        // matched here against every application message.
        FAppEvents = std::make_unique<TApplicationEvents>(nullptr);
        FAppEvents->OnMessage = [this](TMsg& msg, bool& handled) { ShortcutMessage(msg, handled); };
    }
    FLifecycle = ControlLifecycle().Add([this](TLifecycleEvent e, TControl* c) { FormEvent(e, c); });
    // The alive flag is copied before SkinWindowProc because the message may free this object.
    // After WM_NCDESTROY the window's region no longer exists, so only the flags are reset.
    FHook = std::make_unique<TWindowProcHook>(FForm, [this](TMessage& m) {
        std::shared_ptr<bool> alive = FAlive;
        SkinWindowProc(m);
        if (m.Msg == WM_NCDESTROY && *alive) ForgetRegion();
    });
    // Each setter forces a frame recalculation through SetWindowPos, which now reaches the skin's
    // procedure through the hook just installed.
    SetHasCaption(CaptionRule());
    SetHasBorder(FForm->GetBorderStyle() != bsNone);
    AttachMDI();
}

void TlumSkinWindowVCL::Detach() {
    DetachMDI();
    FHook.reset();
    FLifecycle.Reset();
    FAppEvents.reset();
    // Unregisters from the menu before the watch is freed, so the menu cannot notify a freed
    // component.
    if (FSavedMenu) FSavedMenu->RemoveFreeNotification(FMenuWatch.get());
    FSavedMenu = nullptr;
    FBuiltMenu = nullptr;
    FMenuWatch.reset();
    TlumSkinMenuBar::Release(FMenuBar);
    HWND h = GetWindowHandle();
    // The frame change lets the window take back its native frame; it is skipped on a form already
    // being destroyed.
    if (h && FForm && !FForm->IsDestroying()) SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChanged);
}

// The form's destruction has begun (it and its window still exist): the skin lets go of it
// now, so that nothing of the skin runs on a half-destroyed form. A control of the form freed
// before it takes its own skin along.
void TlumSkinWindowVCL::FormEvent(TLifecycleEvent event, TControl* control) {
    if (event != TLifecycleEvent::Destroying || !FForm) return;
    if (control != FForm) {
        ReleaseChildSkin(control);
        return;
    }
    // FGone is set before the release so that Teardown, run from the destructor, does not unskin a
    // form that is going away.
    FGone = true;
    ReleaseFromEngine();   // frees this object: nothing may follow
}

void TlumSkinWindowVCL::CallOriginalProc(TMessage& m) {
    if (FHook) FHook->Previous(m);
}

HWND TlumSkinWindowVCL::GetWindowHandle() const { return FForm ? FForm->GetHandleIfAllocated() : nullptr; }

// Only a top-level form with a border gets the skin's caption; a docked or embedded form does not.
bool TlumSkinWindowVCL::CaptionRule() const { return !FForm->GetParent() && FForm->GetBorderStyle() != bsNone; }

bool TlumSkinWindowVCL::HasFrame() { return FForm && CaptionRule(); }

HICON TlumSkinWindowVCL::GetIconHandle() { return FForm && !FForm->GetIcon()->Empty() ? FForm->GetIcon()->GetHandle() : nullptr; }

bool TlumSkinWindowVCL::HasHelpButton() { return FForm && (FForm->GetBorderIcons() & biHelp); }

bool TlumSkinWindowVCL::IsDialogFrame() { return FForm && FForm->GetBorderStyle() == bsDialog; }

bool TlumSkinWindowVCL::HasIcon() {
    if (!FForm) return false;
    const TFormBorderStyle bs = FForm->GetBorderStyle();
    // Only single and sizeable borders with a system menu show an icon; dialogs and tool windows
    // never do.
    return (bs == bsSingle || bs == bsSizeable) && (FForm->GetBorderIcons() & biSystemMenu);
}

bool TlumSkinWindowVCL::HasCloseButton() { return FForm && (FForm->GetBorderIcons() & biSystemMenu); }

// The minimise and maximise buttons need the system menu and a border that is neither a dialog nor
// a tool window.
static bool CaptionButtonsAllowed(TCustomForm* form) {
    const TFormBorderStyle bs = form->GetBorderStyle();
    return (form->GetBorderIcons() & biSystemMenu) && bs != bsDialog && bs != bsToolWindow && bs != bsSizeToolWin;
}

bool TlumSkinWindowVCL::HasMaxButton() {
    return FForm && (FForm->GetBorderIcons() & biMaximize) && CaptionButtonsAllowed(FForm);
}

bool TlumSkinWindowVCL::HasMinButton() {
    return FForm && (FForm->GetBorderIcons() & biMinimize) && CaptionButtonsAllowed(FForm);
}

// Called once, from StartSkinning, before the skin changes the frame, so every value read here is
// still the native one.
void TlumSkinWindowVCL::SaveOriginalState() {
    HWND h = GetWindowHandle();
    RECT box{};
    GetWindowRect(h, &box);
    // The normal client size is stored, so a form minimised or maximised when skinning starts is
    // sized from its restored place.
    const SIZE normal = NormalClientSize(h);
    FNativeClientWidth = normal.cx;
    FNativeClientHeight = normal.cy;
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    FSavedMenu = FForm->GetMenu();
    if (FSavedMenu) FSavedMenu->FreeNotification(FMenuWatch.get());
    // The native side and bottom borders are taken as 4 pixels; CalcSize and PaintBorders never go
    // below them.
    FNativeBottomHeight = 4;
    FNativeSideWidth = 4;
    if (FForm->GetFormStyle() == fsMDIChild || FForm->GetFormStyle() == fsMDIForm) {
        SaveMDIState(h);
        return;
    }
    // The native caption height is the window top to client top distance less the native menu bar:
    // a window top at 100, a client origin at 150 and a bar of 20 give 30.
    FNativeCaptionHeight = origin.y - box.top - NativeMenuBarHeight(h);
}

void TlumSkinWindowVCL::SkinChildren() {
    if (!FForm) return;
    for (int i = 0; i < FForm->ComponentCount(); ++i)
        SkinControlTree(dynamic_cast<TControl*>(FForm->GetComponent(i)));
    // A form that holds a TlumForm keeps its own look, controls included.
    if (!FAllowed) UnskinChildren();
}

void TlumSkinWindowVCL::SkinControlTree(TControl* control) {
    // A control without a window procedure is skipped together with its children.
    if (!control || !control->WindowProc) return;
    const intptr_t disabledTag = FEngine->GetDisabledTag();
    if (disabledTag != 0 && control->GetTag() == disabledTag) return;
    auto* windowed = dynamic_cast<TWinControl*>(control);
    // A window that answers WM_SKIN_QUERY with 1 already runs SkinWindowProc, for example a form
    // skinned in its own right, so it is not skinned a second time.
    if (windowed && windowed->HandleAllocated() &&
        SendMessageA(windowed->GetHandleIfAllocated(), WM_SKIN_QUERY, 0, 0) == 1)
        return;
    const AnsiString name = control->ClassName();
    // The skin's own controls, except the up-down that stands in for a picker's native one:
    // that one is drawn like any up-down.
    if (name.compare(0, 4, "Tlum") == 0 && name != "TlumSkinInternalUpDown") {
        // A TlumForm anywhere in the tree turns the skin off for the whole form; SkinChildren then
        // unskins whatever was already skinned.
        if (name == "TlumForm") FAllowed = false;
        return;
    }
    const auto& excluded = ControlExclusions();
    // Excluded classes and parentless controls are skipped with all their owned components.
    if (std::find(excluded.begin(), excluded.end(), name) != excluded.end() || !control->GetParent()) return;
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        if (form->GetName().empty()) return;
        if (FEngine->GetFormColor() != -1) form->SetColor(FEngine->GetFormColor());
    } else {
        // A control whose skin cannot be created or coloured is left alone, and so are its
        // children.
        try {
            std::unique_ptr<TlumSkinControlVCL> skin = FindSkinControlClass(control, this);
            if (skin) {
                skin->ApplySkinColours();
                if (skin->WantsParentColor()) control->SetParentColor(true);
                FChildSkins.push_back(std::move(skin));
            }
        } catch (...) {
            return;   // this control keeps its own look
        }
        if (name == "TDBLookupComboBox") return;
    }
    // The walk follows owned components, not parented controls.
    for (int i = 0; i < control->ComponentCount(); ++i)
        SkinControlTree(dynamic_cast<TControl*>(control->GetComponent(i)));
}

// Only what this skin set is cleared again: the application's own limits stay.
void TlumSkinWindowVCL::SetConstraints() {
    TSizeConstraints* c = FForm->GetConstraints();
    // The minimum height is set when the application set none, and refreshed on later calls once
    // the skin owns it: a bar of 20 and a caption of 30 give 56.
    if (c->GetMinHeight() == 0 || FMinHeightSet) {
        c->SetMinHeight(GetMenuBarHeight() + CaptionHeight() + 6);
        FMinHeightSet = true;
    }
    // A form skinned through the hook gets no minimum width of the skin's own.
    if ((c->GetMinWidth() == 0 && !FFromHook) || FMinWidthSet) {
        c->SetMinWidth(FEngine->Metrics().MinFormWidth);
        FMinWidthSet = true;
    }
}

void TlumSkinWindowVCL::ClearConstraints() {
    TSizeConstraints* c = FForm->GetConstraints();
    if (FMinHeightSet) c->SetMinHeight(0);
    if (FMinWidthSet) c->SetMinWidth(0);
    FMinHeightSet = FMinWidthSet = false;
}

// Skinned: no system menu (the skin draws the buttons), the skin's form colour, the menu bar
// for the main menu, the size limits, and the same client size in the skin's frame with the
// bar above the controls. Unskinned: exactly that undone.
void TlumSkinWindowVCL::SetSkinnedImpl() {
    HWND h = GetWindowHandle();
    if (!FForm || !h) return;
    // Child skins are re-coloured on every call, whatever the direction.
    RepaintChildren();
    std::shared_ptr<bool> alive = FAlive;
    if (FSkinned && !FApplied) {
        FApplied = true;
        // Records whether the form had a system menu, so unskinning adds one back only if it had
        // one.
        FHadSysMenu = (GetWindowLongA(h, GWL_STYLE) & WS_SYSMENU) != 0;
        RemoveSysMenu(h);
        FSavedColor = FForm->GetColor();
        if (FEngine->GetFormColor() != -1) FForm->SetColor(FEngine->GetFormColor());
        // Without a native menu Windows draws no bar of its own; FSavedMenu keeps the menu for the
        // skin's bar and for shortcuts.
        FForm->SetMenu(nullptr);
        if (FSavedMenu) {
            FMenuBar->SetTop(-100);
            FMenuBar->SetParentColor(false);
            FMenuBar->SetColor(FEngine->GetMenuBarStartColor());
            // An MDI child's bar stays hidden because its items show in the frame's bar.
            if (!IsMDIChild()) FMenuBar->Show();
        }
        RebuildMenuBar(true);
        SetSkinnedMDI();
        SetConstraints();
        // The frame change can run application code that frees this form, hence the alive check
        // after it.
        SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChanged);
        if (!*alive) return;
        const int bar = GetMenuBarHeight();
        // FShiftedBy makes the shift happen once and records how far to shift back.
        if (FShiftedBy == 0 && bar > 0) {
            ShiftControls(bar);
            FShiftedBy = bar;
        }
        // The client widens by what the skin's side borders take beyond the native 4 pixels.
        const TSkinMetrics& m = FEngine->Metrics();
        // LeftBorder 6, RightBorder 3 and a native client 400 wide give 6 + 400 + 4 - 8 = 402.
        const int clientWidth = std::max<int>(4, m.LeftBorder) + FNativeClientWidth + std::max<int>(4, m.RightBorder) - 8;
        // A minimised or maximised form takes it when restored.
        FForm->SetClientSize(clientWidth, FNativeClientHeight + bar);
        SkinOwnedMenus(true);
    } else if (!FSkinned && FApplied) {
        FApplied = false;
        // On a form being destroyed, only the flag is reset.
        if (FForm->IsDestroying()) return;
        if (FHadSysMenu) SetWindowLongA(h, GWL_STYLE, GetWindowLongA(h, GWL_STYLE) | WS_SYSMENU);
        FMenuBar->Hide();
        FreeWindowList();
        HideControlButtons();
        if (FSavedMenu) FForm->SetMenu(FSavedMenu);
        FForm->SetColor(FSavedColor);
        ClearConstraints();
        if (FShiftedBy != 0) {
            ShiftControls(-FShiftedBy);
            FShiftedBy = 0;
        }
        SkinOwnedMenus(false);
        // The region is removed before the frame change, so the native frame is painted whole.
        RemoveRegion();
        SetWindowPos(h, nullptr, 0, 0, 0, 0, kFrameChanged);
        if (!*alive) return;
        // Restores the normal client size recorded by SaveOriginalState.
        FForm->SetClientSize(FNativeClientWidth, FNativeClientHeight);
    }
}

// A hidden bar counts as 0, which also covers a menu with no items.
int TlumSkinWindowVCL::GetMenuBarHeight() { return FMenuBar && FMenuBar->GetVisible() ? FMenuBar->GetHeight() : 0; }

bool TlumSkinWindowVCL::HasToolBarUnderMenu() {
    // The answer is cached until the next Attach. Only the first TToolBar other than the menu bar
    // decides it: true when its top sits exactly at the bar's height.
    if (FToolBarUnderMenuKnown || !FForm) return FToolBarUnderMenu;
    FToolBarUnderMenuKnown = true;
    for (int i = 0; i < FForm->ControlCount(); ++i) {
        auto* bar = dynamic_cast<TToolBar*>(FForm->Controls(i));
        if (!bar || bar == FMenuBar.get()) continue;
        FToolBarUnderMenu = bar->GetTop() == GetMenuBarHeight();
        break;
    }
    return FToolBarUnderMenu;
}

void TlumSkinWindowVCL::RebuildMenuBar(bool force) {
    // Nothing is rebuilt while both menus are the ones the bar was built from, unless forced.
    if (!FMenuBar || (!force && FSavedMenu == FBuiltMenu && FChildMenu == FBuiltChildMenu)) return;
    FBuiltMenu = FSavedMenu;
    FBuiltChildMenu = FChildMenu;
    std::vector<TMenuItem*> items;
    bool images = false;
    CollectBarItems(items, images);
    // With no items the bar is hidden, so GetMenuBarHeight reports 0 and the caption area takes no
    // band.
    if (items.empty()) {
        FMenuBar->SetItems({});
        FMenuBar->Hide();
        return;
    }
    FMenuBar->SetImages(images ? EmptyMenuImages() : nullptr);
    SetMenuFont(FMenuBar->GetFont());
    FMenuBar->SetList(images);
    FMenuBar->SetItems(items);
    if (IsMDIChild()) return;   // its items show in the frame's bar
    FMenuBar->Show();
    FMenuBar->HandleNeeded();
    // An MDI frame's bar also carries the window list, which has to follow the new items.
    if (IsMDIForm()) RebuildWindowList();
}

void TlumSkinWindowVCL::ShiftControls(int dy) {
    for (int i = 0; i < FForm->ControlCount(); ++i) {
        TControl* control = FForm->Controls(i);
        if (control == FMenuBar.get() || control->GetAlign() != alNone) continue;   // aligned ones follow the bar
        control->SetTop(control->GetTop() + dy);
    }
}

// Hands each TMenu owned by the form to the engine's menu skinner, in either direction.
void TlumSkinWindowVCL::SkinOwnedMenus(bool skin) {
    const intptr_t disabledTag = FEngine->GetDisabledTag();
    for (int i = 0; i < FForm->ComponentCount(); ++i) {
        auto* menu = dynamic_cast<TMenu*>(FForm->GetComponent(i));
        // A menu that keeps its own look keeps its own owner-drawing too.
        if (!menu || menu->GetTag() == disabledTag) continue;
        if (skin)
            FEngine->Menus()->SkinMenu(menu);
        else
            FEngine->Menus()->UnskinMenu(menu);
    }
}

// The detached menu's owner-drawn items are measured and drawn through the form, which opens
// them for the bar.
bool TlumSkinWindowVCL::BeforeMessage(TMessage& m) {
    // Returning false ends the message in SkinWindowProc once the menu has dispatched it;
    // otherwise it goes on to the original procedure.
    if (FApplied && FSavedMenu && (m.Msg == WM_MEASUREITEM || m.Msg == WM_DRAWITEM || m.Msg == WM_MENUCHAR))
        return !FSavedMenu->DispatchMenuMessage(m);
    return true;
}

// Runs for every message the application dispatches, before the target window sees it.
void TlumSkinWindowVCL::ShortcutMessage(TMsg& msg, bool& handled) {
    if (handled || !FForm || !FApplied || (!FSavedMenu && !FChildMenu) || !FEngine->IsSkinActive()) return;
    // A frame counts as active while one of its children has the focus.
    if (!IsFormActive(FForm) || (!IsMDIForm() && !FForm->Active())) return;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        TMessage m;
        m.Msg = msg.message;
        m.WParam = msg.wParam;
        m.LParam = msg.lParam;
        // The child menu is asked first, so an MDI child's shortcut wins over the frame's.
        handled = (FChildMenu && FChildMenu->IsShortCut(m)) || (FSavedMenu && FSavedMenu->IsShortCut(m));
        break;
    }
    case WM_SYSCHAR:
        // Alt+letter reaches the skin's bar as CM_DIALOGCHAR, so its accelerators open the menu as
        // the native bar would.
        if (GetMenuBarHeight() > 0 && FForm->Active())
            handled = FMenuBar->Perform(CM_DIALOGCHAR, msg.wParam, msg.lParam) != 0;
        break;
    default:
        break;
    }
}

// A zoomed form covers the work area with 4 pixels to spare on each side. Moving it sends
// WM_SIZE again: handled once.
void TlumSkinWindowVCL::FitZoomed() {
    HWND h = GetWindowHandle();
    TRect work;
    GetWorkArea(work);
    RECT area = ToRECT(work);
    InflateRect(&area, 4, 4);
    RECT box{};
    GetWindowRect(h, &box);
    // A window already covering the area is left as it is.
    if (box.right - box.left >= area.right - area.left && box.bottom - box.top >= area.bottom - area.top) return;
    // The flag makes the WM_SIZE sent from inside SetWindowPos skip FitZoomed, so the fit happens
    // once.
    FFittingZoomed = true;
    std::shared_ptr<bool> alive = FAlive;
    SetWindowPos(h, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (*alive) FFittingZoomed = false;
}

void TlumSkinWindowVCL::AfterMessage(TMessage& m) {
    HWND h = GetWindowHandle();
    std::shared_ptr<bool> alive = FAlive;
    // MDI handling goes first and can end the message here.
    if (MDIAfterMessage(m) || !*alive) return;
    switch (m.Msg) {
    case WM_SHOWWINDOW:
    case CM_VISIBLECHANGED:
        // The main form's first showing skins the program's other forms.
        if (!FShowOnceDone && Application->GetMainForm() == FForm && FEngine->GetSkinAllForms()) {
            FShowOnceDone = true;
            FEngine->SkinAllOpenForms();
        }
        break;
    case WM_SIZE:
        if (FFittingZoomed) break;
        // An MDI child is zoomed inside its frame, so only other windows are fitted to the work
        // area.
        if (IsZoomed(h) && !IsMDIChild()) {
            FitZoomed();
            if (!*alive) return;
        }
        UpdateRegion();
        break;
    case WM_PARENTNOTIFY:
        // Only a child window's creation counts.
        if (LOWORD(m.WParam) != WM_CREATE) break;
        [[fallthrough]];
    case CM_RECREATEWND:
    case CM_FLOAT: {
        RemoveSysMenu(h);
        const bool caption = CaptionRule();
        // A child's creation reapplies caption, border and limits only when the caption rule
        // changed; recreation and floating always reapply them.
        if (caption != GetHasCaption() || m.Msg != WM_PARENTNOTIFY) {
            SetHasCaption(caption);
            SetHasBorder(FForm->GetBorderStyle() != bsNone);
            if (caption)
                SetConstraints();
            else
                ClearConstraints();
        }
        UpdateRegion();
        PaintFrame();
        break;
    }
    default:
        break;
    }
}
