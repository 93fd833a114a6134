// The MDI side of a form's skin: the frame's client (cascade, tile, children made and
// destroyed), the merged menu bar, the window list, the control buttons of a maximised child,
// and the messages frame and children exchange.
#include "skin/skin_mdi_win.h"

#include <algorithm>
#include <cmath>

#include "classlib/gui/application.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_keys.h"
#include "skin/skin_menu_win.h"
#include "skin/skin_messages.h"
#include "skin/skin_utils_win.h"
#include "skin/skin_window_vcl_win.h"

namespace {

const UINT_PTR kClientSubclassId = 0x4D44;   // ours among the MDI client's subclasses
const int kControlButtonSize = 18;
const int kControlButtonTop = 1;
const int kCascadeStep = 22;

// Null while there is no application object; each caller checks for it.
TCustomForm* MainForm() { return Application ? Application->GetMainForm() : nullptr; }

// The frame's children in the client's z-order, top first.
std::vector<TCustomForm*> ClientChildren(HWND client) {
    std::vector<TCustomForm*> children;
    // Only children that are VCL forms with fsMDIChild and not being destroyed are taken; any
    // other child of the client is skipped.
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (auto* form = dynamic_cast<TCustomForm*>(FindControl(w)))
            if (form->GetFormStyle() == fsMDIChild && !form->IsDestroying()) children.push_back(form);
    return children;
}

// Child windows of the client that are MDI children, a dying one included: the form list
// drops a form when its destruction begins, before its window goes through the client.
int ClientChildWindowCount(HWND client) {
    int count = 0;
    for (HWND w = GetWindow(client, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (auto* form = dynamic_cast<TCustomForm*>(FindControl(w)))
            if (form->GetFormStyle() == fsMDIChild) ++count;
    return count;
}

TCustomForm* ActiveChild(HWND client) {
    // WM_MDIGETACTIVE gives the active child's handle, and FindControl maps it back to its form,
    // or to null when it is no VCL control.
    auto active = reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    return dynamic_cast<TCustomForm*>(FindControl(active));
}

// The menu of the child the client has active: the one a message from that child brings (one
// of its own components), else the one its skin saved. A message from any other child, which
// may have been posted before another child was activated, has no say.
TMainMenu* ActiveChildMenu(TlumSkinEngine* engine, HWND client, const TMessage& m) {
    TCustomForm* active = client ? ActiveChild(client) : nullptr;
    if (!active || active->IsDestroying()) return nullptr;
    // The message names the sender form in WParam and its menu in LParam. The menu is used only
    // while it is still one of the active child's components, so a menu freed after the post is
    // never dereferenced. A null LParam gives no menu.
    if (reinterpret_cast<TCustomForm*>(m.WParam) == active) {
        for (int k = 0; k < active->ComponentCount(); ++k)
            if (m.LParam && active->GetComponent(k) == reinterpret_cast<TComponent*>(m.LParam))
                return dynamic_cast<TMainMenu*>(active->GetComponent(k));
        return nullptr;
    }
    // Any other sender, the frame included, gets the menu the active child's skin window saved.
    auto* skin = dynamic_cast<TlumSkinWindowVCL*>(engine->FindSkinWindow(active->GetHandle()));
    return skin ? skin->GetSavedMenu() : nullptr;
}

}  // namespace

// ---- TlumSkinMenuBarControlButton -----------------------------------------------------------

TlumSkinMenuBarControlButton::TlumSkinMenuBarControlButton(TComponent* owner) : TCustomPanel(owner) {
    SetBevelOuter(bvNone);
    SetBounds(0, 0, kControlButtonSize, kControlButtonSize);
    SetColor(clBtnFace);
    SetParentColor(false);
}

void TlumSkinMenuBarControlButton::SetToColor(TColor value) {
    // No repaint when the end colour has not changed.
    if (value == FToColor) return;
    FToColor = value;
    Invalidate();
}

void TlumSkinMenuBarControlButton::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_ERASEBKGND:
        m.Result = 1;   // Paint covers everything
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Hot outlines the glyph in black in Paint.
        FHot = m.Msg == CM_MOUSEENTER;
        Invalidate();
        break;
    default:
        break;
    }
    TCustomPanel::WndProc(m);
}

void TlumSkinMenuBarControlButton::Paint() {
    // Painted into an off-screen bitmap, then copied to the canvas in one call.
    TBitmap buffer(GetWidth(), GetHeight());
    TCanvas* canvas = buffer.GetCanvas();
    const TRect all(0, 0, GetWidth(), GetHeight());
    // Equal start and end colours give a flat fill; otherwise a vertical gradient runs from Color
    // to ToColor.
    if (GetColor() == FToColor)
        FillRectColor(canvas, all, GetColor());
    else
        GradientFillV(canvas, all, GetColor(), FToColor);
    if (!FGlyph.Empty()) {
        if (FHot) {
            canvas->GetBrush()->SetColor(clBlack);
            canvas->FrameRect(all);
        }
        canvas->Draw(1, 1, &FGlyph);
    }
    GetCanvas()->Draw(0, 0, &buffer);
}

// Acts on the active child of the application's main form, not on the button's own parent. With no
// main form, client or active child it does nothing.
void TlumSkinMenuBarControlButton::Click() {
    TCustomPanel::Click();
    TCustomForm* frame = MainForm();
    HWND client = frame ? frame->GetClientHandle() : nullptr;
    TCustomForm* child = client ? ActiveChild(client) : nullptr;
    if (!child) return;
    switch (GetTag()) {
    case kMinimizeTag: ShowWindow(child->GetHandle(), SW_SHOWMINIMIZED); break;
    case kRestoreTag: child->SetWindowState(wsNormal); break;
    case kCloseTag: child->Close(); break;
    // An unknown tag returns without processing messages.
    default: return;
    }
    // Pending messages, such as the repaints of the child's new state, are handled before Click
    // returns.
    Application->ProcessMessages();
}

// ---- the skin window's MDI part ---------------------------------------------------------------

bool TlumSkinWindowVCL::IsMDIForm() { return FForm && FForm->GetFormStyle() == fsMDIForm; }
bool TlumSkinWindowVCL::IsMDIChild() { return FForm && FForm->GetFormStyle() == fsMDIChild; }

TlumSkinMenuBarControlButton* TlumSkinWindowVCL::GetControlButton(int index) const {
    // An index out of 0..2 gives null instead of reading past the array.
    return index >= 0 && index < 3 ? FControlButtons[index].get() : nullptr;
}

// Never creates the main form's window just to send it a message.
HWND TlumSkinWindowVCL::MainFormHandle() const {
    TCustomForm* main = MainForm();
    return main ? main->GetHandleIfAllocated() : nullptr;
}

void TlumSkinWindowVCL::AttachMDI() {
    // Starts from a clean MDI state each time a window is skinned.
    FChildMenu = FBuiltChildMenu = nullptr;
    FMDIMaximised = FMDIHidden = false;
    // First colours only; SetSkinnedMDI sets them again from the loaded skin.
    FControlColor = FEngine->GetMenuBarStartColor();
    FControlEndColor = FEngine->GetMenuBarEndColor();
    if (IsMDIForm()) {
        TBitmap cells;
        // Reads the button cells from the executable's resources. An empty bitmap leaves the
        // buttons without glyphs.
        cells.LoadFromResourceName(GetModuleHandleA(nullptr), "LUMSKIN_MDI_CONTROLER");
        // Index 0 is close, 1 restore and 2 minimise. This matches the right-to-left placement
        // below and the border-icon order in ShowControlButtons.
        static const intptr_t tags[3] = {TlumSkinMenuBarControlButton::kCloseTag,
                                         TlumSkinMenuBarControlButton::kRestoreTag,
                                         TlumSkinMenuBarControlButton::kMinimizeTag};
        for (int i = 0; i < 3; ++i) {
            auto button = std::make_unique<TlumSkinMenuBarControlButton>(nullptr);
            button->SetTag(tags[i]);
            if (!cells.Empty()) {
                ExtractSlice(&cells, button->GetGlyph(), 3, 3 - i);   // close 3, restore 2, minimise 1
                button->GetGlyph()->SetTransparent(true);
            }
            button->SetVisible(false);
            // With a form 500 wide: close at 475, restore at 457, minimise at 439.
            // PlaceControlButtons later moves them to allow for the skin's right border.
            button->SetBounds(FForm->GetWidth() - 25 - kControlButtonSize * i, kControlButtonTop, kControlButtonSize,
                              kControlButtonSize);
            // Parented to the frame, with no owner component; the unique_ptrs in FControlButtons
            // own them.
            button->SetParent(FForm);
            FControlButtons[i] = std::move(button);
        }
        FMDIClient = FForm->GetClientHandle();
        // The skin window is the reference data, so MDIClientProc can reach it. DetachMDI or the
        // client's WM_NCDESTROY removes the subclass.
        if (FMDIClient) SetWindowSubclass(FMDIClient, MDIClientProc, kClientSubclassId, reinterpret_cast<DWORD_PTR>(this));
    } else if (IsMDIChild()) {
        // A new child makes the frame rebuild its window list.
        if (HWND main = MainFormHandle()) SendMessageA(main, WM_SKIN_MDILISTCHANGED, 0, 0);
    }
}

void TlumSkinWindowVCL::DetachMDI() {
    if (FMDIClient) {
        // Only a live client is unsubclassed. After WM_NCDESTROY the proc has already removed
        // itself and cleared FMDIClient.
        if (IsWindow(FMDIClient)) RemoveWindowSubclass(FMDIClient, MDIClientProc, kClientSubclassId);
        FMDIClient = nullptr;
    }
    FreeWindowList();
    for (auto& button : FControlButtons) button.reset();
    // Stops watching the merged child menu before it is forgotten.
    if (FChildMenu && FMenuWatch) FChildMenu->RemoveFreeNotification(MenuWatch());
    FChildMenu = FBuiltChildMenu = nullptr;
}

void TlumSkinWindowVCL::SaveMDIState(HWND h) {
    if (IsMDIChild()) {
        HWND client = ::GetParent(h);
        // The child asks the client. The frame's subclass answers WM_SKIN_CAPTIONHEIGHT with the
        // frame's own native caption height, and there is 0 without a client.
        FNativeCaptionHeight = client ? static_cast<int32_t>(SendMessageA(client, WM_SKIN_CAPTIONHEIGHT, 0, 0)) : 0;
        // Several children skinned at once: the last of them re-activates all instead, so the
        // frame gets the active child's menu only.
        TCustomForm* main = MainForm();
        const bool manyAtOnce = FEngine->GetSkinningAll() && main && main->MDIChildCount() > 1;
        // Posted, not sent, so the frame handles it after this skinning. ActiveChildMenu then
        // ignores it unless the sender is still the active child.
        if (HWND mainHandle = MainFormHandle(); mainHandle && !manyAtOnce)
            PostMessageA(mainHandle, WM_SKIN_MDICHILDMENU, reinterpret_cast<WPARAM>(FForm),
                         reinterpret_cast<LPARAM>(FSavedMenu));
        return;
    }
    // A frame: its native caption (menu bar excluded) and the native frame around the client.
    RECT box{}, client{};
    GetWindowRect(h, &box);
    ::GetClientRect(h, &client);
    POINT origin{0, 0}, bottom{0, client.bottom};
    ClientToScreen(h, &origin);
    ClientToScreen(h, &bottom);
    int menu = 0;
    // The menu bar's height is a fixed value here: 22 when the version is NT 6.0, and 19
    // otherwise.
    if (FSavedMenu) {
        OSVERSIONINFOA version{};
        version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        GetVersionExA(&version);
#pragma GCC diagnostic pop
        menu = version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion == 6 &&
                       version.dwMinorVersion == 0
                   ? 22
                   : 19;
    }
    // With the window top at 100, the client origin at 150 and a menu of 19, the caption is 150 -
    // 100 - 19 = 31.
    FNativeCaptionHeight = origin.y - box.top - menu;
    FNativeBottomHeight = box.bottom - bottom.y;
    FNativeSideWidth = origin.x - box.left;
}

void TlumSkinWindowVCL::CollectBarItems(std::vector<TMenuItem*>& items, bool& images) {
    auto take = [&](TMenuItem* item) {
        items.push_back(item);
        // The image flag is only ever raised: it becomes true once any taken item has an image
        // index.
        images = images || item->GetImageIndex() != -1;
    };
    std::vector<TMenuItem*> childItems;
    std::vector<uint8_t> childGroups;
    // Merging works by group index. A frame item is dropped when the child uses its group, and the
    // child's items go in as one block.
    const bool merging = IsMDIForm() && FChildMenu;
    if (merging) {
        TMenuItem* root = FChildMenu->GetItems();
        for (int i = 0; i < root->Count(); ++i) {
            childItems.push_back(root->Items(i));
            childGroups.push_back(root->Items(i)->GetGroupIndex());
        }
    }
    if (FSavedMenu) {
        TMenuItem* root = FSavedMenu->GetItems();
        for (int i = 0; i < root->Count(); ++i) {
            TMenuItem* item = root->Items(i);
            // A group the child uses is the child's.
            if (merging && std::find(childGroups.begin(), childGroups.end(), item->GetGroupIndex()) != childGroups.end())
                continue;
            take(item);
        }
    }
    if (childItems.empty()) return;
    // After the last frame item whose group is below the child's first.
    size_t at = 0;
    // With frame groups 0, 0, 9 and a child starting at group 5, the last frame item below 5 is at
    // index 1, so the child's block goes in at index 2, ahead of the group-9 item.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->GetGroupIndex() < childItems.front()->GetGroupIndex()) at = i + 1;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), childItems.begin(), childItems.end());
    for (TMenuItem* item : childItems) images = images || item->GetImageIndex() != -1;
}

void TlumSkinWindowVCL::SetSkinnedMDI() {
    // With a menu-bar bitmap, the buttons' gradient starts at the pixel in the middle of its left
    // column and ends at the form colour; otherwise the menu-bar colours are used.
    if (TBitmap* bar = FEngine->GetSkinBitmap(SKIN2_MENUBAR); bar && !bar->Empty()) {
        FControlColor = bar->GetCanvas()->GetPixel(0, bar->GetHeight() / 2);
        FControlEndColor = FEngine->GetFormColor();
    } else {
        FControlColor = FEngine->GetMenuBarStartColor();
        FControlEndColor = FEngine->GetMenuBarEndColor();
    }
    if (IsMDIForm() && FControlButtons[0]) {
        // In the middle of the bar, once the bar's shift of the form's controls lowers them by
        // its height (no bar: at the top).
        const int bar = GetMenuBarHeight();
        // With a bar 24 high: (24 - 18) / 2 - 24 = -21. The bar's shift of 24 then puts the
        // buttons at row 3 inside the bar.
        const int top = bar > 0 ? std::max(0, (bar - kControlButtonSize) / 2) - bar : kControlButtonTop;
        for (auto& button : FControlButtons) button->SetTop(top);
        PlaceControlButtons();
    }
    // Unskinning hid them; a child maximised since then sends no new maximise.
    if (TCustomForm* child = IsMDIForm() && FMDIClient ? ActiveChild(FMDIClient) : nullptr)
        if (HWND w = child->GetHandleIfAllocated(); w && IsZoomed(w)) ShowControlButtons(child);
    if (IsMDIChild()) ReactivateChildrenIfLast();
}

// Kept at a fixed distance from the form's right edge (placed again on every size change).
void TlumSkinWindowVCL::PlaceControlButtons() {
    if (!FForm || !FControlButtons[0]) return;
    // With a form 500 wide and a right border of 4: close at 470, restore at 452, minimise at 434.
    const int right = FForm->GetWidth() - (FEngine->Metrics().RightBorder + 26);
    for (int i = 0; i < 3; ++i) FControlButtons[i]->SetLeft(right - kControlButtonSize * i);
}

// The children skinned together left the frame's menu to this: the last-created of them has
// every child take its activation again, so the active one hands the frame its menu and each
// paints its caption active or not.
void TlumSkinWindowVCL::ReactivateChildrenIfLast() {
    TCustomForm* main = MainForm();
    if (!main || main->GetFormStyle() != fsMDIForm) return;
    const int count = main->MDIChildCount();
    // Acts only with two or more children, and only in the child at MDIChildren(count - 1).
    if (count < 2 || main->MDIChildren(count - 1) != FForm) return;
    TCustomForm* active = main->GetActiveMDIChild();
    HWND activeHandle = active ? active->GetHandleIfAllocated() : nullptr;
    std::vector<HWND> children;
    // The handles are collected first, because the activations can change the order of the
    // children.
    for (int i = 0; i < count; ++i) children.push_back(main->MDIChildren(i)->GetHandle());
    for (HWND w : children)
        if (IsWindow(w)) SendMessageA(w, WM_MDIACTIVATE, 0, reinterpret_cast<LPARAM>(activeHandle));
}

void TlumSkinWindowVCL::ShowControlButtons(TCustomForm* child) {
    if (!child || !FControlButtons[0]) return;
    const TBorderIcons icons = child->GetBorderIcons();
    // Close needs the system-menu icon, restore the maximise icon and minimise the minimise icon,
    // in button-index order.
    const bool shown[3] = {(icons & biSystemMenu) != 0, (icons & biMaximize) != 0, (icons & biMinimize) != 0};
    for (int i = 0; i < 3; ++i) {
        TlumSkinMenuBarControlButton* button = FControlButtons[i].get();
        button->SetColor(FControlColor);
        button->SetToColor(FControlEndColor);
        button->SetVisible(shown[i]);
        if (shown[i]) button->BringToFront();
    }
}

void TlumSkinWindowVCL::HideControlButtons() {
    for (auto& button : FControlButtons)
        if (button) button->SetVisible(false);
}

void TlumSkinWindowVCL::FreeWindowList() {
    std::vector<TMenuItem*> items;
    // Swapped out first, so item destructors cannot reach a list that is being emptied; the items
    // are deleted last-added first.
    items.swap(FWindowListItems);
    for (auto it = items.rbegin(); it != items.rend(); ++it) delete *it;
}

void TlumSkinWindowVCL::RebuildWindowList() {
    FreeWindowList();
    TMenuItem* windowMenu = FForm ? FForm->GetWindowMenu() : nullptr;
    // Needs an MDI frame with a saved menu, a Window menu, a client and a menu watch. Otherwise
    // the old items are only removed.
    if (!IsMDIForm() || !FSavedMenu || !windowMenu || !FMDIClient || !FMenuWatch) return;
    auto add = [&](const AnsiString& caption) {
        // Made with the menu watch as owner and also kept in FWindowListItems, which
        // FreeWindowList deletes from.
        auto* item = new TMenuItem(MenuWatch());
        item->SetCaption(caption);
        FEngine->Menus()->SkinMenuItem(item);   // drawn as the menu's own items
        FWindowListItems.push_back(item);
        windowMenu->Add(item);
        return item;
    };
    add("-");
    TCustomForm* active = ActiveChild(FMDIClient);
    std::vector<TCustomForm*> children = ClientChildren(FMDIClient);
    // Ordered by position in Screen's form list: whichever of the two comes first is sorted first,
    // and forms found in neither compare as equal.
    std::sort(children.begin(), children.end(), [](TCustomForm* a, TCustomForm* b) {
        for (int i = 0; i < Screen->FormCount(); ++i) {
            if (Screen->Forms(i) == a) return true;
            if (Screen->Forms(i) == b) return false;
        }
        return false;
    });
    for (TCustomForm* child : children) {
        HWND w = child->GetHandleIfAllocated();
        // Skips children with no window, invisible ones, and those whose skin answers
        // WM_SKIN_MDIHIDDEN with 1.
        if (!w || !IsWindowVisible(w) || SendMessageA(w, WM_SKIN_MDIHIDDEN, 0, 0) == 1) continue;
        TMenuItem* item = add(child->GetCaption());
        item->SetTag(reinterpret_cast<intptr_t>(child));
        item->SetChecked(child == active);
        HWND client = FMDIClient;
        // Captures the handle, not the form. The click finds the form again and does nothing if it
        // has gone, and a minimised child is restored before it is activated.
        item->OnClick = [w, client](TObject*) {
            auto* form = dynamic_cast<TCustomForm*>(FindControl(w));
            if (!form) return;
            if (IsIconic(w)) form->SetWindowState(wsNormal);
            SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(w), 0);
            form->BringToFront();
        };
    }
}

// ---- the MDI client -------------------------------------------------------------------------

LRESULT CALLBACK TlumSkinWindowVCL::MDIClientProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                  DWORD_PTR ref) {
    auto* self = reinterpret_cast<TlumSkinWindowVCL*>(ref);
    // On the client's last message the subclass removes itself and clears the skin window's
    // pointer, so DetachMDI does not unsubclass a dead window.
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(wnd, MDIClientProc, kClientSubclassId);
        if (self->FMDIClient == wnd) self->FMDIClient = nullptr;
        return DefSubclassProc(wnd, msg, wParam, lParam);
    }
    // The count with the dying child still in: the last one takes its menu with it.
    const int before = msg == WM_MDIDESTROY ? ClientChildWindowCount(wnd) : 0;
    // The client's own handling runs first. The skin reacts after it and can still change the
    // result.
    LRESULT result = DefSubclassProc(wnd, msg, wParam, lParam);
    try {
        if (self->FEngine->IsSkinActive() && self->FAllowed) {
            // Only the destruction of the last child is acted on, because before is 1 only then.
            if (msg == WM_MDIDESTROY && before != 1) return result;
            self->MDIClientMessage(msg, wParam, lParam, result);
        }
    } catch (...) {
        // No exception leaves the window procedure; the application's handler gets it, with the
        // frame as sender.
        Application->HandleException(self->FForm);
    }
    return result;
}

void TlumSkinWindowVCL::MDIClientMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (msg) {
    case WM_MDICASCADE:
        ArrangeCascade();
        break;
    case WM_MDITILE:
        ArrangeTile((wParam & MDITILE_HORIZONTAL) != 0);
        break;
    case WM_MDIDESTROY:
        // The frame names itself as sender. With the last child gone the client has no active
        // child to report, so ActiveChildMenu gives null and the child's items leave the bar.
        if (HWND main = MainFormHandle()) SendMessageA(main, WM_SKIN_MDICHILDMENU, reinterpret_cast<WPARAM>(FForm), 0);
        HideControlButtons();
        break;
    case WM_MDICREATE: {
        // A child is no top-level window that the hook would see: the frame skins it.
        auto child = reinterpret_cast<HWND>(result);
        auto* form = dynamic_cast<TCustomForm*>(FindControl(child));
        const intptr_t disabledTag = FEngine->GetDisabledTag();
        // Skinned unless the child already reports a skin, or its Tag equals a non-zero
        // DisabledTag.
        if (form && SendMessageA(child, WM_SKIN_QUERY, 0, 0) == 0 && (disabledTag == 0 || form->GetTag() != disabledTag))
            FEngine->SkinWindow(child, false);
        RebuildWindowList();
        break;
    }
    case WM_SKIN_CAPTIONHEIGHT:
        // Answers the query a child makes in SaveMDIState.
        result = FNativeCaptionHeight;
        break;
    default:
        break;
    }
}

// Children not minimised, bottom first: (0, 0), (22, 22), ... at 0.8 x 0.6 of the client.
void TlumSkinWindowVCL::ArrangeCascade() {
    std::vector<TCustomForm*> children = ClientChildren(FMDIClient);
    // A client of 500 x 400 gives children of 400 x 240. The bottom-most goes to (0, 0), the next
    // to (22, 22), and so on.
    const int width = static_cast<int>(std::lround(0.8 * FForm->GetClientWidth()));
    const int height = static_cast<int>(std::lround(0.6 * FForm->GetClientHeight()));
    int offset = 0;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND w = (*it)->GetHandleIfAllocated();
        // Minimised children keep their place and do not advance the offset.
        if (!w || IsIconic(w)) continue;
        SetWindowPos(w, nullptr, offset, offset, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        offset += kCascadeStep;
    }
}

void TlumSkinWindowVCL::ArrangeTile(bool horizontal) {
    std::vector<TCustomForm*> children = ClientChildren(FMDIClient);
    std::vector<HWND> placed;
    bool someMinimised = false;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        HWND w = (*it)->GetHandleIfAllocated();
        if (!w) continue;
        if (IsIconic(w))
            someMinimised = true;
        else
            placed.push_back(w);
    }
    const int n = static_cast<int>(placed.size());
    if (n == 0) return;
    int available = FForm->GetClientHeight();
    for (int i = 0; i < FForm->ControlCount(); ++i) {
        TControl* c = FForm->Controls(i);
        // The heights of top- and bottom-aligned controls are taken from the space left to tile.
        if (c->GetAlign() == alTop || c->GetAlign() == alBottom) available -= c->GetHeight();
    }
    // 25 rows are kept free for the minimised children.
    if (someMinimised) available -= 25;
    const int clientWidth = FForm->GetClientWidth();
    if (horizontal) {
        // Three children in 400 rows give h 133, so each is 131 high at y 0, 131 and 262. A single
        // child is sized h - 2 from an h already 2 short, which is 4 less than the space.
        const int h = available / n - (n == 1 ? 2 : 0);
        int y = 0;
        for (HWND w : placed) {
            SetWindowPos(w, nullptr, 0, y, clientWidth - 4, h - 2, SWP_NOZORDER | SWP_NOACTIVATE);
            y += h - 2;
        }
    } else {
        // Side by side, three children in 600 columns give cw 200, each 198 wide at x 0, 198 and
        // 396, and 4 rows shorter than the space.
        const int cw = clientWidth / n - (n == 1 ? 2 : 0);
        int x = 0;
        for (HWND w : placed) {
            SetWindowPos(w, nullptr, x, 0, cw - 2, available - 4, SWP_NOZORDER | SWP_NOACTIVATE);
            x += cw - 2;
        }
    }
}

// ---- messages of frame and child ------------------------------------------------------------

bool TlumSkinWindowVCL::MDIAfterMessage(TMessage& m) {
    HWND h = GetWindowHandle();
    switch (m.Msg) {
    case WM_MDIACTIVATE:
        if (!IsMDIChild()) return false;
        // LParam is the child being activated. Only that child hands the frame its menu; every
        // other child just repaints as inactive.
        if (reinterpret_cast<HWND>(m.LParam) == h) {
            if (HWND main = MainFormHandle())
                SendMessageA(main, WM_SKIN_MDICHILDMENU, reinterpret_cast<WPARAM>(FForm),
                             reinterpret_cast<LPARAM>(FSavedMenu));
            FActive = true;
        } else {
            FActive = false;
        }
        PaintFrame();
        return true;
    case WM_MDIREFRESHMENU:
        PaintFrame();
        return true;
    case WM_MDIRESTORE:
        if (IsMDIForm()) HideControlButtons();
        return IsMDIForm();
    case WM_MDIMAXIMIZE:
        if (!IsMDIForm()) return false;
        // The buttons appear only when the maximised window is the client's active child.
        if (TCustomForm* child = FMDIClient ? ActiveChild(FMDIClient) : nullptr)
            if (child->GetHandleIfAllocated() == reinterpret_cast<HWND>(m.WParam)) ShowControlButtons(child);
        return true;
    case WM_SKIN_MDICHILDMENU: {
        if (!IsMDIForm()) return false;
        TMainMenu* menu = ActiveChildMenu(FEngine, FMDIClient, m);
        // The free notification follows the current child menu, so a freed menu is not kept.
        if (menu != FChildMenu) {
            if (FChildMenu) FChildMenu->RemoveFreeNotification(MenuWatch());
            FChildMenu = menu;
            if (FChildMenu) FChildMenu->FreeNotification(MenuWatch());
        }
        // The bar is built again only for another menu; the window list's check follows
        // every activation.
        const bool barChanges = FChildMenu != FBuiltChildMenu || FSavedMenu != FBuiltMenu;
        RebuildMenuBar(false);
        if (!barChanges) RebuildWindowList();
        return true;
    }
    case WM_SKIN_MDILISTCHANGED:
        if (IsMDIForm()) RebuildWindowList();
        return IsMDIForm();
    case WM_SKIN_MDIHIDDEN:
        if (!IsMDIChild()) return false;
        m.Result = FMDIHidden ? 1 : 0;
        return true;
    case WM_SHOWWINDOW:
        // WParam 0 means the child is being hidden, and RebuildWindowList then leaves it out.
        if (IsMDIChild()) FMDIHidden = m.WParam == 0;
        return false;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
        // Only showing or hiding a child changes the list; a move or a resize sends nothing.
        if (IsMDIChild() && pos && (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
            if (HWND main = MainFormHandle()) SendMessageA(main, WM_SKIN_MDILISTCHANGED, 0, 0);
        return false;
    }
    case WM_SIZE:
        if (IsMDIForm()) {
            PlaceControlButtons();
        } else if (IsMDIChild()) {
            if (IsZoomed(h)) {
                // FMDIMaximised turns repeated size notices into one maximise or one restore
                // message per change, and the frame shows or hides its buttons on these.
                if (!FMDIMaximised) {
                    FMDIMaximised = true;
                    if (HWND main = MainFormHandle()) SendMessageA(main, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(h), 0);
                }
            } else {
                FForm->Realign();
                if (FMDIMaximised) {
                    FMDIMaximised = false;
                    if (HWND main = MainFormHandle()) SendMessageA(main, WM_MDIRESTORE, reinterpret_cast<WPARAM>(h), 0);
                }
            }
        }
        return false;
    default:
        return false;
    }
}
