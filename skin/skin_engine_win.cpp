/*
 * Runs the skin component. The constructor checks that the owner is a form that has no other
 * engine, registers the standard window and control skins, installs the thread's hook and watches
 * active-form changes and control destruction. FSkinWindows owns one TlumSkinWindow per skinned
 * window: SkinWindow adds them, and UnskinWindow, ReleaseSkinWindow and DropDeadWindows remove
 * them. Each successful skin load calls ApplySkin, which builds new caches and metrics, commits
 * them and re-skins every window. A list of forms the application unskinned and a count of live
 * engines are shared by every engine, and TearDown runs only once.
 */
#include "skin/skin_engine_win.h"

#include <algorithm>

#include "classlib/sysutils.h"
#include "skin/skin_cache_parts.h"
#include "skin/skin_hook_win.h"
#include "skin/skin_menu_win.h"
#include "skin/skin_registry_win.h"
#include "skin/skin_std_ctrl_register_win.h"
#include "skin/skin_std_wnd_win.h"
#include "skin/skin_utils_win.h"
#include "skin/skin_window_vcl_win.h"
#include "skin/skin_window_win.h"
#include "skin/skin_window_wnd_win.h"

namespace {

// Forms of the outside messenger's notification pop-up are never skinned.
const char* const kExcludedPopupFormClass = "TMsnPopupForm";

// Adds a backslash unless the folder already ends in one. An empty folder stays empty, and
// FindSkinFile treats that as "no folder" instead of the root.
AnsiString WithSlash(const AnsiString& folder) {
    return folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
}

AnsiString WindowsFolder(bool system) {
    char buffer[MAX_PATH] = {};
    // Both calls return 0 on failure and a size larger than the buffer when the path does not fit;
    // either case gives an empty string.
    UINT length = system ? GetSystemDirectoryA(buffer, sizeof buffer) : GetWindowsDirectoryA(buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? WithSlash(AnsiString(buffer, length)) : AnsiString();
}

AnsiString ProgramFolder() {
    char buffer[MAX_PATH] = {};
    // GetModuleFileNameA returns the buffer size itself when it had to cut the path, so the length
    // < sizeof buffer test rejects a cut path as well as a failure.
    DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return length > 0 && length < sizeof buffer ? WithSlash(ExtractFilePath(AnsiString(buffer, length))) : AnsiString();
}

// The four places a skin file is looked for; empty when it is in none.
AnsiString FindSkinFile(const AnsiString& name) {
    if (name.empty()) return AnsiString();
    // A name that exists as given, absolute or relative to the current directory, wins. Otherwise
    // only its file-name part is tried in the program's, the Windows and the system folder, in
    // that order. For example, "D:\Skins\blue.skn", if missing there, is next looked for as the
    // program folder plus "blue.skn".
    if (FileExists(name)) return name;
    const AnsiString bare = ExtractFileName(name);
    for (const AnsiString& folder : {ProgramFolder(), WindowsFolder(false), WindowsFolder(true)})
        if (!folder.empty() && FileExists(folder + bare)) return folder + bare;
    return AnsiString();
}

int Width(const TBitmap* b) { return b ? b->GetWidth() : 0; }
int Height(const TBitmap* b) { return b ? b->GetHeight() : 0; }

// The forms the application unskinned, shared by every engine: a second engine must not skin
// again what the application took off through the first one. Emptied when the last engine goes.
std::vector<TCustomForm*>& UnskinnedForms() {
    // Holds raw form pointers. FormGone and SkinWindow drop an entry when its form is destroyed or
    // skinned again, and the list is cleared once no engine is left to watch.
    static std::vector<TCustomForm*> forms;
    return forms;
}
int& LiveEngines() {
    // Raised at the end of each constructor and lowered once per engine in TearDown.
    static int count = 0;
    return count;
}

// Removes every occurrence with erase-remove; a null or unlisted pointer leaves the list as it
// was. Takes const void* so that a TControl* from a lifecycle event can be compared without a
// cast.
void ForgetUnskinned(const void* form) {
    auto& forms = UnskinnedForms();
    forms.erase(std::remove(forms.begin(), forms.end(), form), forms.end());
}

}  // namespace

// Called from the base initialiser, so it throws before TComponent's constructor runs and before
// the owner can list the engine.
TCustomForm* TlumSkinEngine::RequireForm(TComponent* owner) {
    auto* form = dynamic_cast<TCustomForm*>(owner);
    if (!form) throw Exception("Must be placed on a Form");
    // Checked before the owner lists the engine, so that a refused engine leaves nothing behind.
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (dynamic_cast<TlumSkinEngine*>(form->GetComponent(i)))
            throw Exception("One form can only catch one TlumSkinEngine!");
    return form;
}

// The comma expression runs RequireForm for its check only, then passes owner to TComponent. The
// static_cast to the form is valid because that check has already passed.
TlumSkinEngine::TlumSkinEngine(TComponent* owner)
    : TComponent((RequireForm(owner), owner)), FReader(std::make_unique<TlumSkinReader>("", "")),
      FOwnerForm(static_cast<TCustomForm*>(owner)) {
    // Every successful load, from a file or from stored data, re-skins through ApplySkin.
    FReader->OnLoad = [this](TObject* sender) { ApplySkin(sender); };
    // Which skin each kind of control and dialog child gets (adding a row twice adds nothing).
    RegisterStdWndSkins();
    RegisterStdControlSkins();
    // On any change to the list, every listed name is passed to AddAutoSkinClass again, not only
    // the added ones.
    FAutoSkinWndClassNames.OnChange = [this](TObject*) {
        for (int i = 0; i < FAutoSkinWndClassNames.Count(); ++i) AddAutoSkinClass(FAutoSkinWndClassNames.Get(i));
    };
    // Only an engine that got true back here removes the hook in TearDown.
    FOwnsHook = InstallSkinHook(this);
    // Forms shown later (packing and loading windows) are skinned as they become active. Each
    // engine watches on its own; the application's OnActiveFormChange stays its own.
    FActiveFormWatch = Screen->ActiveFormWatchers().Add([this](TCustomForm*) { ActiveFormChanged(); });
    // Reports the destruction of any control, so the shared unskinned list never keeps a pointer
    // to a freed form.
    FFormsGoneWatch = ControlLifecycle().Add([this](TLifecycleEvent e, TControl* c) { FormGone(e, c); });
    ++LiveEngines();
}

void TlumSkinEngine::ActiveFormChanged() {
    // Passes true so that forms the application unskinned stay as they are. It does nothing while
    // the form is still being streamed or while no active skin is loaded.
    if (FSkinAllForms && IsSkinActive() && !IsLoading()) SkinOpenForms(true);
}

void TlumSkinEngine::FormGone(TLifecycleEvent event, TControl* control) {
    // Both the start and the end of destruction drop the control; a control that is not a listed
    // form matches nothing.
    if (event != TLifecycleEvent::Destroying && event != TLifecycleEvent::Destroyed) return;
    ForgetUnskinned(control);
}

TlumSkinEngine::~TlumSkinEngine() {
    // Destroying may already have run TearDown. Its FTornDown guard makes the second call do
    // nothing.
    BeginDestroy();
    TearDown();
}

void TlumSkinEngine::Destroying() { TearDown(); }

// Inactive from the first step; the hook goes before the windows are given back, and the
// skin itself (reader, caches, brush) only after no window can paint from it any more.
void TlumSkinEngine::TearDown() {
    if (FTornDown) return;
    FTornDown = true;
    // Set first, because SkinWindow, SkinOpenForms, the menu calls and IsSkinActive all refuse to
    // work from here on. Callbacks fired while windows are released therefore cannot add new skin
    // windows.
    FDestroyingEngine = true;
    // Unsubscribing comes before any window is released, so no active-form or lifecycle callback
    // reaches an engine that is half torn down.
    FActiveFormWatch.Reset();
    FFormsGoneWatch.Reset();
    if (--LiveEngines() == 0) UnskinnedForms().clear();
    if (FOwnsHook) RemoveSkinHook(this);
    FOwnsHook = false;
    // GetUnskinning reports true to skin windows while they are destroyed here.
    FUnskinning = true;
    // Each window leaves the list before it is destroyed. A destructor that calls
    // ReleaseSkinWindow or Contains then finds it already gone, and the list never changes under
    // an iterator.
    while (!FSkinWindows.empty()) {
        std::unique_ptr<TlumSkinWindow> window = std::move(FSkinWindows.front());
        FSkinWindows.erase(FSkinWindows.begin());
        window.reset();
    }
    FUnskinning = false;
}

void TlumSkinEngine::SetActive(bool value) {
    // Stored even when no skin is loaded; IsSkinActive also needs GetReady. Skin windows that
    // already exist are switched at once.
    FActive = value;
    for (size_t i = 0; i < FSkinWindows.size(); ++i) FSkinWindows[i]->SetSkinned(value);
}

void TlumSkinEngine::SetSkinFile(const AnsiString& value) {
    const AnsiString found = FindSkinFile(value);
    // A name found nowhere is ignored, and SkinFile and the loaded skin stay as they were.
    if (found.empty()) return;
    // Set before loading, so handlers of OnSkinChanging and OnSkinChanged run by the load already
    // see the new name.
    FSkinFile = found;
    try {
        FReader->LoadSkin(found, FPassword);
    } catch (const Exception&) {
        FSkinFile.clear();
        // A design-time path that happens to name a bad file must not stop the form loading:
        // the stored skin follows it.
        if (!IsLoading()) throw;
    }
}

void TlumSkinEngine::ReadSkinData(const std::vector<uint8_t>& skinFile) {
    try {
        FReader->LoadSkinData(skinFile, FPassword);
    } catch (const Exception&) {
        // A damaged stored skin leaves the program unskinned rather than unable to start.
        if (!IsLoading()) throw;
    }
}

void TlumSkinEngine::SetBuiltIn(bool value) {
    if (!IsLoading()) throw Exception("BuiltIn property only can be specified at design time!");
    FBuiltIn = value;
}

void TlumSkinEngine::SetSkinAllForms(bool value) {
    FSkinAllForms = value;
    // While streaming, only the flag is kept. At run time, switching on skins every open form,
    // including those the application unskinned, and switching off gives back every skinned window
    // except the owner form's.
    if (IsLoading()) return;
    if (value)
        SkinAllOpenForms();
    else
        UnskinAllButOwner();
}

void TlumSkinEngine::SetAutoSkinWndClassNames(TStrings* value) { FAutoSkinWndClassNames.Assign(value); }

void TlumSkinEngine::Loaded() {
    TComponent::Loaded();
    // After streaming, the owner form is skinned first, as a direct call and not from the hook,
    // and then every auto-skin class name is registered.
    if (FOwnerForm) SkinWindow(FOwnerForm->GetHandle(), false);
    for (int i = 0; i < FAutoSkinWndClassNames.Count(); ++i) AddAutoSkinClass(FAutoSkinWndClassNames.Get(i));
}

void TlumSkinEngine::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Forgets the owner form when it is freed first, so that Loaded and UnskinAllButOwner never
    // reach a freed form.
    if (operation == opRemove && component == FOwnerForm) FOwnerForm = nullptr;
    // Every other component change goes to the menu part. This can create the menus object on
    // first use, except during teardown.
    if (component != this) MenuNotification(component, operation);
}

void TlumSkinEngine::DropDeadWindows() {
    // Frees the skin windows whose window reported itself gone; callers run it before they search
    // or add.
    FSkinWindows.erase(std::remove_if(FSkinWindows.begin(), FSkinWindows.end(),
                                      [](const auto& w) { return w->GetWindowGone(); }),
                       FSkinWindows.end());
}

TlumSkinWindow* TlumSkinEngine::FindSkinWindow(HWND window) const {
    for (const auto& w : FSkinWindows)
        if (w->GetHandle() == window && !w->GetWindowGone()) return w.get();
    return nullptr;
}

void TlumSkinEngine::SkinWindow(HWND window, bool fromHook) {
    if (FDestroyingEngine || !window || !IsWindow(window)) return;
    DropDeadWindows();
    // A window that is already skinned is left alone, so repeated calls from the hook, from Loaded
    // and from SkinOpenForms add nothing.
    if (FindSkinWindow(window)) return;
    TCustomForm* form = FindFormByHandle(window);
    // Skinning a form again on purpose takes it off the shared unskinned list. A window that is
    // not a form gives null, which removes nothing.
    ForgetUnskinned(form);
    std::unique_ptr<TlumSkinWindow> skin;
    if (form)
        skin = std::make_unique<TlumSkinWindowVCL>(fromHook, this);
    else
        skin = std::make_unique<TlumSkinWindowWnd>(fromHook, this);
    TlumSkinWindow* added = skin.get();
    // Listed before Initialize, so that the skin window can find itself through Contains and
    // ReleaseSkinWindow while it initialises.
    FSkinWindows.push_back(std::move(skin));
    try {
        added->Initialize(window);
    } catch (...) {
        // A failed Initialize frees the half-made skin window, and then the exception goes on to
        // the caller.
        ReleaseSkinWindow(added);
        throw;
    }
    // Initialising may have ended the window (and freed its skin).
    if (Contains(added)) added->ApplyToWindow();
}

bool TlumSkinEngine::Contains(const TlumSkinWindow* window) const {
    for (const auto& w : FSkinWindows)
        if (w.get() == window) return true;
    return false;
}

void TlumSkinEngine::ReleaseSkinWindow(TlumSkinWindow* window) {
    for (auto it = FSkinWindows.begin(); it != FSkinWindows.end(); ++it) {
        if (it->get() != window) continue;
        // Moved out and erased before it is destroyed, so a destructor that calls back into the
        // engine sees a consistent list. A pointer that is not listed is ignored.
        std::unique_ptr<TlumSkinWindow> gone = std::move(*it);
        FSkinWindows.erase(it);
        gone.reset();
        return;
    }
}

void TlumSkinEngine::UnskinWindow(HWND window) {
    for (auto it = FSkinWindows.begin(); it != FSkinWindows.end(); ++it) {
        if ((*it)->GetHandle() != window) continue;
        std::unique_ptr<TlumSkinWindow> gone = std::move(*it);
        FSkinWindows.erase(it);
        // The form is remembered only once as unskinned by the application, so that re-skinning on
        // activation leaves it alone. A handle that is not skinned changes nothing.
        TCustomForm* form = FindFormByHandle(window);
        auto& unskinned = UnskinnedForms();
        if (form && std::find(unskinned.begin(), unskinned.end(), form) == unskinned.end())
            unskinned.push_back(form);
        // True only while this one skin window is destroyed.
        FUnskinning = true;
        gone.reset();
        FUnskinning = false;
        return;
    }
}

void TlumSkinEngine::SkinAllOpenForms() { SkinOpenForms(false); }

void TlumSkinEngine::SkinOpenForms(bool leaveUnskinned) {
    if (FDestroyingEngine) return;
    DropDeadWindows();
    // GetSkinningAll is true while this loop runs. MDI children read it in SaveMDIState so that
    // only the last of them passes the frame its menu.
    FSkinningAll = true;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        // Forms whose Tag equals DisabledTag are skipped, whatever the leaveUnskinned setting.
        if (form->GetTag() == FDisabledTag || AnsiString(form->ClassName()) == kExcludedPopupFormClass) continue;
        const auto& unskinned = UnskinnedForms();
        if (leaveUnskinned && std::find(unskinned.begin(), unskinned.end(), form) != unskinned.end())
            continue;
        HWND handle = form->GetHandle();
        // A non-zero answer to WM_SKIN_QUERY means the window already reports a skin, so it is not
        // skinned again.
        if (SendMessageA(handle, WM_SKIN_QUERY, 0, 0) != 0) continue;
        SkinWindow(handle, false);
    }
    FSkinningAll = false;
}

void TlumSkinEngine::UnskinAllButOwner() {
    // GetHandleIfAllocated does not create the owner's window. Without one, every skinned window
    // is given back.
    HWND owner = FOwnerForm ? FOwnerForm->GetHandleIfAllocated() : nullptr;
    // The handles are collected first, because UnskinWindow erases from FSkinWindows as it runs.
    std::vector<HWND> others;
    for (const auto& w : FSkinWindows)
        if (w->GetHandle() != owner) others.push_back(w->GetHandle());
    for (HWND h : others) UnskinWindow(h);
}

TColor TlumSkinEngine::GetMenuBarStartColor() const {
    const TColor start = GetSkinColor(SKIN2_MENUBARSTARTCOLOR);
    // -1 marks a colour the skin lacks. With no start colour, the form colour is used, and with
    // neither, clBtnFace.
    if (start != -1) return start;
    return FMetrics.FormColor != -1 ? FMetrics.FormColor : clBtnFace;
}

TColor TlumSkinEngine::GetMenuBarEndColor() const {
    const TColor end = GetSkinColor(SKIN2_MENUBARENDCOLOR);
    return end != -1 ? end : GetMenuBarStartColor();
}

bool TlumSkinEngine::GetSkinBitmapPart(uint8_t index, TBitmap* target, int k, int n) const {
    TBitmap* source = GetSkinBitmap(index);
    if (!source || !target) return false;
    // ExtractSlice takes the cell count before the cell index, the reverse of this method's own k
    // and n order.
    if (k != 0 && n != 0)
        ExtractSlice(source, target, n, k);
    else
        target->Assign(source);
    return true;
}

void TlumSkinEngine::ApplySkin(TObject*) {
    if (OnSkinChanging) OnSkinChanging(this);
    const TlumSkinReader& r = *FReader;
    // The new caches are made on the side. The engine's own caches are replaced only after every
    // value below has been read, so a failure up to that point leaves the old skin whole.
    auto scrollBtnRes = std::make_unique<TlumSkinScrollBtnRes>();
    auto progressBarRes = std::make_unique<TlumSkinProgressBarRes>();
    auto tabRes = std::make_unique<TlumSkinTabRes>();
    scrollBtnRes->SetReader(FReader.get());
    progressBarRes->SetReader(FReader.get());
    tabRes->SetReader(FReader.get());
    // The menu check image is a copy of the skin's icon, given to the image list at 32 bits.
    TBitmap* checkIcon = r.GetSkinBitmap(SKIN2_CHECKEDMENUICON);
    // The reader's budget is charged for two working copies of the check icon before the commit
    // point, so a skin past its budget fails while nothing of the old skin has been let go.
    if (checkIcon && r.GetFileReader())
        r.GetFileReader()->Budget().Charge(2 * WorkingCopyCost(checkIcon->GetWidth(), checkIcon->GetHeight()));

    TSkinMetrics m;
    m.FormColor = r.GetSkinColor(SKIN2_FORMCOLOR);
    m.TitleRegionMinY = r.GetSkinPosition(SKIN2_TITLEBARREGIONMINY);
    m.TitleRegionMaxY = r.GetSkinPosition(SKIN2_TITLEBARREGIONMAXY);
    m.BottomRegionMinY = r.GetSkinPosition(SKIN2_BOTTOMREGIONMINY);
    m.BottomRegionMaxY = r.GetSkinPosition(SKIN2_BOTTOMREGIONMAXY);
    // Missing bitmaps count as 0 x 0.
    const int w0 = Width(r.GetSkinBitmap(SKIN2_TITLEBAR1));
    const int w2 = Width(r.GetSkinBitmap(SKIN2_TITLEBAR3));
    const int w11 = Width(r.GetSkinBitmap(SKIN2_TITLEBUTTONS));
    // Worked example with w0 30, w2 40 and w11 96 (96 / 6 = 16): five sections give 30 + 40 + 16 +
    // 35 = 121; otherwise it is 30 + max(40, 51) = 81.
    m.MinFormWidth = r.GetSkinBool(SKIN2_TITLEFIVESECT) ? w0 + w2 + w11 / 6 + 35 : w0 + std::max(w2, w11 / 6 + 35);
    m.CaptionHeight = Height(r.GetSkinBitmap(SKIN2_TITLEBAR1));
    m.LeftBorder = Width(r.GetSkinBitmap(SKIN2_FORMLEFTBORDER));
    m.RightBorder = Width(r.GetSkinBitmap(SKIN2_FORMRIGHTBORDER));
    m.BottomBorder = Height(r.GetSkinBitmap(SKIN2_FORMBOTTOMBORDER1));
    m.TransparentColor = r.GetSkinColor(SKIN2_TRANSCOLOR);
    m.IconX = r.GetSkinPosition(SKIN2_TITLEBARICONPOSX);
    m.IconY = r.GetSkinPosition(SKIN2_TITLEBARICONPOSY);
    m.CaptionTop = r.GetSkinPosition(SKIN2_TITLEBARCAPTIONTOP);
    m.ButtonX = r.GetSkinPosition(SKIN2_TITLEBARBUTTONPOSX);
    m.ButtonY = r.GetSkinPosition(SKIN2_TITLEBARBUTTONPOSY);
    m.TitleFontColor = r.GetSkinColor(SKIN2_TITLEFONTCOLOR);
    // The 13 menu colours come from consecutive indices starting at SKIN2_MENUBARSTARTCOLOR.
    for (int i = 0; i < 13; ++i) m.MenuColors[i] = r.GetSkinColor(static_cast<uint8_t>(SKIN2_MENUBARSTARTCOLOR + i));

    // From here the new skin is in place: a failure below no longer brings the old one back.
    FMetrics = m;
    // No brush when the skin has no form colour.
    FFormBrush.Reset(m.FormColor != -1 ? CreateSolidBrush(ColorToRGB(m.FormColor)) : nullptr);
    FScrollBtnRes = std::move(scrollBtnRes);
    FProgressBarRes = std::move(progressBarRes);
    FTabRes = std::move(tabRes);
    // Follows the swap of the caches, so the reader is told the load was taken only once the
    // engine holds the new skin.
    FReader->CommitLoad();
    ApplyMenuCheckImage();
    // A window may go while it is re-skinned: the list is walked as it was.
    std::vector<TlumSkinWindow*> windows;
    for (const auto& w : FSkinWindows) windows.push_back(w.get());
    for (size_t i = 0; i < windows.size(); ++i) {
        TlumSkinWindow* window = windows[i];
        if (!Contains(window)) continue;
        // Only when the engine is active, each window is unskinned and skinned again to rebuild
        // from the new skin. An inactive engine only has ApplyToWindow run.
        if (FActive) {
            HWND h = window->GetHandle();
            const bool visible = h && IsWindowVisible(h);
            // Windows that LUMSkinUtils::GetAncestor finds no parent for are hidden during the
            // switch, and shown again afterwards if they were visible before.
            if (h && !LUMSkinUtils::GetAncestor(h, GA_PARENT)) ShowWindow(h, SW_HIDE);
            window->SetSkinned(false);
            // SetSkinned can end the window and free its skin window, so Contains is checked after
            // each step.
            if (!Contains(window)) continue;
            window->SetSkinned(true);
            if (!Contains(window)) continue;
            // Seen again as it was, the first window (the main form) active unless a modal
            // window disabled it.
            if (visible && IsWindow(h)) {
                ShowWindow(h, SW_SHOW);
                if (i == 0 && IsWindowEnabled(h)) SetActiveWindow(h);
            }
        }
        if (Contains(window)) window->ApplyToWindow();
    }
    if (OnSkinChanged) OnSkinChanged(this);
}

// ---- Menus: menu skinning and the system-menu popup ----------------------------------------


void TlumSkinEngine::TMenusDeleter::operator()(TlumSkinMenus* menus) const { delete menus; }

TlumSkinMenus* TlumSkinEngine::Menus() {
    // Made on first use with the current ResSysMenu texts; later changes to the texts go through
    // RenameSystemMenuItems.
    if (!FMenus) FMenus.reset(new TlumSkinMenus(this, FResSysMenu[0], FResSysMenu[1], FResSysMenu[2]));
    return FMenus.get();
}

TPopupMenu* TlumSkinEngine::GetSystemMenuPopup() { return Menus()->GetSystemMenuPopup(); }

void TlumSkinEngine::ShowSystemMenu(TlumSkinSysMenuTarget* target, int x, int y) {
    if (!FDestroyingEngine) Menus()->ShowSystemMenu(target, x, y);
}

void TlumSkinEngine::MenuNotification(TComponent* component, TOperation operation) {
    // Dropped during teardown, so that Menus() does not make a new menus object while the engine
    // goes.
    if (!FDestroyingEngine) Menus()->Notification(component, operation);
}

void TlumSkinEngine::ApplyMenuCheckImage() {
    Menus()->ApplyMenuCheckImage(GetSkinBitmap(SKIN2_CHECKEDMENUICON), GetSkinColor(SKIN2_TRANSCOLOR));
}

void TlumSkinEngine::RenameSystemMenuItems() {
    // With no menus object there is nothing to rename, and Menus() picks up the texts when it is
    // first made.
    if (!FMenus) return;
    FMenus->RenameSystemMenuItem(TlumSkinMenus::smMinimize, FResSysMenu[0]);
    FMenus->RenameSystemMenuItem(TlumSkinMenus::smMaxRestore, FResSysMenu[1]);
    FMenus->RenameSystemMenuItem(TlumSkinMenus::smClose, FResSysMenu[2]);
}
