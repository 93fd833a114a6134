/*
 * Keeps trees of menu items in step with Win32 menu handles and routes the window messages those
 * menus raise back to the items. Each item takes a 16-bit command number from one shared table
 * when it is made. That number is both its menu-item ID and its item data, and it is how handles,
 * messages and items find one another. Any change to an item reaches its menu through Changed, and
 * once the menu has a handle it rebuilds by syncing the handle's entries in place. Main menus
 * attach to forms through a window-procedure hook and merge an MDI child's menu into the frame's
 * bar by group index; popup menus own a hidden window that receives their messages.
 */
#include "classlib/gui/menus.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <unordered_map>

#include "classlib/gui/application.h"
#include "classlib/gui/controls.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/gui_internal.h"
#include "classlib/gui/handles.h"
#include "classlib/gui/window_proc_hook.h"

namespace {

// ---- command numbers ----------------------------------------------------------------------
// WM_COMMAND carries 16 bits: numbers are handed out from 1 up and reused once freed.

std::unordered_map<UINT, TMenuItem*>& Commands() {
    // The table of live commands, shared by every menu; an item's entry lives from its constructor
    // until its destructor erases it.
    static std::unordered_map<UINT, TMenuItem*> commands;
    return commands;
}

// Numbers from $FF00 on are the MDI client's (its window-menu items of the children).
const UINT kLastCommand = 0xFEFF;

// Hands out the next free number after the last one given, wrapping from kLastCommand back to 1,
// so a freed number is reused only when the counter comes round to it. The size check comes first
// because with every number taken the search loop would never end. Example: with next at 0xFEFF
// the step gives 0xFEFF % 0xFEFF + 1 = 1; if 1 is taken it tries 2, and so on. Zero is never
// handed out, so 0 can mean "no item of ours" elsewhere.
UINT AllocateCommand(TMenuItem* item) {
    static UINT next = 0;
    auto& commands = Commands();
    if (commands.size() >= kLastCommand) throw EMenuError("Too many menu items");
    do {
        next = next % kLastCommand + 1;
    } while (commands.count(next));
    commands[next] = item;
    return next;
}

// ---- shortcut texts -----------------------------------------------------------------------

AnsiString KeyName(uint8_t key) {
    // Letter and digit virtual keys share their ASCII codes, so they name themselves. F-keys and
    // number-pad keys are counted from their first code, e.g. VK_F1 + 4 gives "F5". A key in none
    // of these sets yields an empty name, and then ShortCutToText returns an empty text.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return AnsiString(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + std::to_string(key - VK_NUMPAD0);
    static const std::map<uint8_t, const char*> names = {
        {VK_BACK, "BkSp"}, {VK_TAB, "Tab"},    {VK_ESCAPE, "Esc"}, {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
        {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"}, {VK_END, "End"},    {VK_HOME, "Home"},    {VK_LEFT, "Left"},
        {VK_UP, "Up"},      {VK_RIGHT, "Right"}, {VK_DOWN, "Down"}, {VK_INSERT, "Ins"},  {VK_DELETE, "Del"},
    };
    auto it = names.find(key);
    return it == names.end() ? AnsiString() : AnsiString(it->second);
}

// The shortcut of a key message with the modifiers held now. Alt comes from the message itself
// (bit 29, the context code), so that a WM_SYSKEYDOWN is read as it was sent.
TShortCut ShortCutOfMessage(const TMessage& m) {
    // The low byte of WParam is the virtual key; a negative GetKeyState value means the key is
    // down.
    TShortCut sc = static_cast<TShortCut>(m.WParam & 0xFF);
    if (GetKeyState(VK_SHIFT) < 0) sc |= scShift;
    if (GetKeyState(VK_CONTROL) < 0) sc |= scCtrl;
    if ((m.LParam & (1 << 29)) || GetKeyState(VK_MENU) < 0) sc |= scAlt;
    return sc;
}

// ---- automatic hot keys -------------------------------------------------------------------

bool HasHotkey(const AnsiString& caption) {
    // True when some '&' is followed by a character other than '&'. A lone '&' at the very end
    // counts for nothing, since the loop stops one short of the end. Example: "Save && Exit" gives
    // false and "Sa&ve" gives true.
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') return true;
        ++i;   // "&&" is a plain ampersand
    }
    return false;
}

char HotkeyOf(const AnsiString& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        // Same scan as HasHotkey, but returns the marked character upper-cased so that 's' and 'S'
        // match; 0 when there is none.
        if (caption[i + 1] != '&') return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[i + 1])));
        ++i;
    }
    return 0;
}

// The shown texts of a sub-menu: captions without a hot key get the first letter or digit
// their siblings do not use (double-byte characters are stepped over whole).
std::vector<AnsiString> ShownTexts(const std::vector<const TMenuItem*>& items, bool automatic) {
    // The texts come out in the same order and count as the items, so index n of one matches index
    // n of the other; SyncItems and HotkeyPosition both rely on this. Hot keys written by hand are
    // all collected before any is chosen, so an automatic key never takes a letter another caption
    // already marks. Example: "&File", "Find", "Format" leave F used, so "Find" becomes "F&ind"
    // and then "Format" becomes "F&ormat".
    std::vector<AnsiString> texts;
    std::string used;
    for (const TMenuItem* item : items) {
        texts.push_back(item->GetCaption());
        if (char k = HotkeyOf(item->GetCaption())) used += k;
    }
    if (!automatic) return texts;
    for (size_t n = 0; n < items.size(); ++n) {
        AnsiString& text = texts[n];
        // Lines, empty captions and captions that already hold a hot key keep their text.
        if (items[n]->IsLine() || text.empty() || HasHotkey(text)) continue;
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            // The lead byte and the byte after it are skipped together, because the trail byte can
            // look like an ASCII letter.
            if (IsDBCSLeadByte(c)) {
                ++i;
                continue;
            }
            if (!std::isalnum(c)) continue;
            const char key = static_cast<char>(std::toupper(c));
            if (used.find(key) != std::string::npos) continue;
            used += key;
            // The '&' goes in front of the chosen character, and the break gives each caption at
            // most one.
            text.insert(i, 1, '&');
            break;
        }
    }
    return texts;
}

// The system menu font (the canvas owns it); the canvas keeps its own when it cannot be read.
void UseMenuFont(TCanvas& canvas) {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    // A failed read returns before the colour is set as well, so the canvas then keeps both its
    // own font and its own colour.
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
    if (HFONT font = CreateFontIndirectA(&metrics.lfMenuFont)) canvas.GetFont()->SetHandle(font);
    canvas.GetFont()->SetColor(clMenuText);
}

// A canvas over a DC it does not own; the canvas's objects leave the DC on every way out.
class TBorrowedCanvas : public TCanvas {
public:
    explicit TBorrowedCanvas(HDC dc) { SetHandle(dc); }
    ~TBorrowedCanvas() override { SetHandle(nullptr); }
};

// Selects the messages that can concern a menu item: a WM_COMMAND with notification code 0 and no
// control window, owner-draw messages whose CtlType is ODT_MENU, and a WM_MENUCHAR whose LParam
// names a menu. DispatchMenuMessage tests this first, so its later casts of LParam only run for
// these message types.
bool MenuItemMessage(const TMessage& m) {
    switch (m.Msg) {
    case WM_COMMAND:
        return HIWORD(m.WParam) == 0 && m.LParam == 0;
    case WM_MEASUREITEM:
        return reinterpret_cast<const MEASUREITEMSTRUCT*>(m.LParam)->CtlType == ODT_MENU;
    case WM_DRAWITEM:
        return reinterpret_cast<const DRAWITEMSTRUCT*>(m.LParam)->CtlType == ODT_MENU;
    case WM_MENUCHAR:
        return m.LParam != 0;
    default:
        return false;
    }
}

// Which main menu each form shows; Attach adds the form, and Detach or the form's removal notice
// erases it.
std::unordered_map<TCustomForm*, TMainMenu*>& FormMenus() {
    static std::unordered_map<TCustomForm*, TMainMenu*> menus;
    return menus;
}

}  // namespace

// The key name is looked up first, and without one the whole text is empty, modifiers included.
// Modifiers go in the fixed order Shift, Ctrl, Alt; e.g. 'S' with scCtrl|scShift gives
// "Shift+Ctrl+S".
AnsiString ShortCutToText(TShortCut shortCut) {
    const AnsiString name = KeyName(static_cast<uint8_t>(shortCut & 0xFF));
    if (name.empty()) return AnsiString();
    AnsiString text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + name;
}

// ---- TMenuItem ----------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FCommand(AllocateCommand(this)) {}

TMenuItem::~TMenuItem() {
    // The item leaves its parent before its children go, so the parent's list never holds a dead
    // pointer. Each child's destructor removes itself from FItems, which is why the loop keeps
    // deleting the back until the list is empty. The command number is freed last and can then go
    // to a new item.
    BeginDestroy();
    if (FParent) FParent->Remove(this);
    while (!FItems.empty()) delete FItems.back();   // each leaves this list itself
    Commands().erase(FCommand);
}

// Walks up to the root item and returns its FMenu, which TMenu's constructor sets on the root it
// makes; a tree not under such a root yields null.
TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* item = this;
    while (item->FParent) item = item->FParent;
    return item->FMenu;
}

// Finds the sub-menu handle that shows this item's children by asking the parent's handle,
// recursively up to the menu. It is null for a root, a hidden or childless item, or an item whose
// entry is not found. Asking for a top-level item's handle creates the menu's handle if it has
// none yet.
HMENU TMenuItem::GetHandle() const {
    if (!FParent || !FVisible || FItems.empty()) return nullptr;
    TMenu* menu = GetParentMenu();
    // A top-level item of a menu merged into another is in that one's handle.
    TMenu* shownIn = menu && menu->HostMenu() ? menu->HostMenu() : menu;
    HMENU parent = FParent->FParent ? FParent->GetHandle() : shownIn ? shownIn->GetHandle() : nullptr;
    if (!parent) return nullptr;
    // By command number: merging moves top-level items.
    for (int position = 0, count = GetMenuItemCount(parent); position < count; ++position) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_SUBMENU;
        if (GetMenuItemInfoA(parent, static_cast<UINT>(position), TRUE, &info) && info.wID == FCommand)
            return info.hSubMenu;
    }
    return nullptr;
}

// Finds any live item in any menu; FindItem narrows the result to one menu.
TMenuItem* TMenuItem::FindByCommand(UINT command) {
    auto it = Commands().find(command);
    return it == Commands().end() ? nullptr : it->second;
}

void TMenuItem::Changed() {
    // A change to an item outside any menu goes nowhere; such an item is shown later by the
    // Changed of the insertion that places it.
    if (TMenu* menu = GetParentMenu()) menu->ItemChanged();
}

void TMenuItem::SetCaption(const AnsiString& value) {
    if (FCaption == value) return;
    FCaption = value;
    Changed();
}

void TMenuItem::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    Changed();
}

void TMenuItem::SetVisible(bool value) {
    if (FVisible == value) return;
    FVisible = value;
    Changed();
}

void TMenuItem::SetChecked(bool value) {
    if (FChecked == value) return;
    FChecked = value;
    Changed();
}

void TMenuItem::SetDefault(bool value) {
    if (FDefault == value) return;
    // One default per sub-menu.
    if (value && FParent)
        for (TMenuItem* sibling : FParent->FItems) sibling->FDefault = false;
    FDefault = value;
    Changed();
}

void TMenuItem::SetShortCut(TShortCut value) {
    if (FShortCut == value) return;
    FShortCut = value;
    Changed();
}

void TMenuItem::SetImageIndex(int value) {
    if (FImageIndex == value) return;
    FImageIndex = value;
    Changed();
}

TBitmap* TMenuItem::GetBitmap() {
    if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
    return FBitmap.get();
}

void TMenuItem::SetBitmap(TBitmap* value) {
    // A null value drops the bitmap; otherwise the value is assigned into the item's own bitmap,
    // made on first use, so the item never keeps the caller's pointer.
    if (value)
        GetBitmap()->Assign(value);
    else
        FBitmap.reset();
    Changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// True when item is this one or one of its ancestors; Insert uses it so that an item cannot become
// its own descendant and form a cycle.
bool TMenuItem::IsAncestorOrSelf(const TMenuItem* item) const {
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == item) return true;
    return false;
}

// The bounds check counts the item even when it is already in this list. When the item moves
// within this list from before index, erasing it shifts later entries down one, so index drops by
// one and the item lands before the entry that was at index. Example: moving B in A,B,C,D to 3
// gives A,C,B,D.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) throw EMenuError("Menu item is nil");
    if (IsAncestorOrSelf(item)) throw EMenuError("Menu item cannot contain itself");
    if (index < 0 || index > Count()) throw EMenuError("Menu index out of bounds");
    if (item->FParent) {
        TMenuItem* old = item->FParent;
        const int at = old->IndexOf(item);
        if (old == this && at < index) --index;
        // Within one menu the item only moves: one change below, its sub-menu kept.
        if (GetParentMenu() && old->GetParentMenu() == GetParentMenu()) {
            // Remove would call Changed on the old parent and rebuild while the item is detached,
            // deleting its sub-menu. The direct erase skips that, and the single Changed at the
            // end lets SyncItems move the entry together with its sub-menu.
            old->FItems.erase(old->FItems.begin() + at);
            item->FParent = nullptr;
        } else {
            old->Remove(item);
        }
    }
    FItems.insert(FItems.begin() + index, item);
    item->FParent = this;
    Changed();
}

void TMenuItem::Delete(int index) {
    // The item is only unlinked, not deleted; it keeps its command number and its own children.
    if (index < 0 || index >= Count()) throw EMenuError("Menu index out of bounds");
    TMenuItem* item = FItems[static_cast<size_t>(index)];
    FItems.erase(FItems.begin() + index);
    item->FParent = nullptr;
    Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
    const int index = IndexOf(item);
    if (index >= 0) Delete(index);
}

void TMenuItem::Clear() {
    while (!FItems.empty()) delete FItems.back();
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

// A top-level item of a main menu's bar gets its text width and the system menu-bar height. A line
// gets a fixed 10 by 5, and any other item gets room for its caption, its shortcut text and 40
// pixels more, at least the system height tall. OnMeasureItem runs last and can change both
// values.
void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
    const bool topOfBar = FParent && !FParent->FParent && GetParentMenu() && GetParentMenu()->IsMainMenu();
    if (topOfBar) {
        width = canvas->TextWidth(FCaption);
        height = GetSystemMetrics(SM_CYMENU);
    } else if (IsLine()) {
        width = 10;
        height = 5;
    } else {
        width = canvas->TextWidth(FCaption) + canvas->TextWidth(ShortCutToText(FShortCut)) + 40;
        height = std::max(canvas->TextHeight(FCaption) + 4, GetSystemMetrics(SM_CYMENU));
    }
    if (OnMeasureItem) OnMeasureItem(this, canvas, width, height);
}

void TMenuItem::DrawItem(TCanvas* canvas, const TRect& rect, bool selected) {
    // With OnDrawItem set, the handler draws everything. Otherwise the check frame sits between 2
    // and 18 pixels from the left, and the text starts at 20. The shortcut is right-aligned in the
    // same text rectangle, so it ends 4 pixels short of the right edge.
    if (OnDrawItem) {
        OnDrawItem(this, canvas, rect, selected);
        return;
    }
    // The plain look: system colours, a check box frame for a checked item.
    canvas->GetBrush()->SetColor(selected && FEnabled ? clHighlight : clMenu);
    canvas->FillRect(rect);
    if (IsLine()) {
        canvas->GetPen()->SetColor(clBtnShadow);
        const int y = rect.Top + rect.Height() / 2;
        canvas->MoveTo(rect.Left + 2, y);
        canvas->LineTo(rect.Right - 2, y);
        return;
    }
    canvas->GetBrush()->SetStyle(bsClear);
    canvas->GetFont()->SetColor(!FEnabled ? clGrayText : selected ? clHighlightText : clMenuText);
    // The bold is added to the current style; each WM_DRAWITEM draws on a fresh canvas, so it does
    // not carry over to the next item.
    if (FDefault) canvas->GetFont()->SetStyle(canvas->GetFont()->GetStyle() | fsBold);
    if (FChecked) {
        RECT check{rect.Left + 2, rect.Top + 2, rect.Left + 18, rect.Bottom - 2};
        DrawFrameControl(canvas->GetHandle(), &check, DFC_MENU, DFCS_MENUCHECK);
    }
    TRect text(rect.Left + 20, rect.Top, rect.Right - 4, rect.Bottom);
    canvas->DrawText(FCaption, text, DT_SINGLELINE | DT_VCENTER);
    if (FShortCut != scNone) canvas->DrawText(ShortCutToText(FShortCut), text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

// ---- TMenu --------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)) {
    // The root item is never shown itself. Its children are the top-level items, and FMenu on it
    // is how GetParentMenu finds this menu.
    FItems->FMenu = this;
}

TMenu::~TMenu() {
    BeginDestroy();
    FItems->FMenu = nullptr;   // no rebuilds while the items go
    FItems->Clear();
    // IsMenu keeps DestroyMenu off a handle that no longer exists.
    if (FHandle && IsMenu(FHandle)) DestroyMenu(FHandle);
    FHandle = nullptr;
}

HMENU TMenu::GetHandle() {
    // The handle is made on first request and filled at once. Until then ItemChanged skips
    // rebuilding, since FHandle is null.
    if (!FHandle) {
        FHandle = CreateMenuHandle();
        if (!FHandle) ThrowLastError("CreateMenu");
        Rebuild();
    }
    return FHandle;
}

void TMenu::ItemChanged() {
    // FRebuilding stops a rebuild from starting another one while it runs. A menu merged into
    // another passes the change on to its host, so the host's bar rebuilds too.
    if (FHandle && !FRebuilding) Rebuild();
    if (TMenu* host = HostMenu()) host->ItemChanged();
}

void TMenu::Rebuild() {
    // The flag is cleared on both paths, so a failed sync does not leave the menu unable to
    // rebuild. MenuChanged runs only after a successful sync.
    FRebuilding = true;
    try {
        SyncItems(FHandle, TopLevelItems(), IsMainMenu());
    } catch (...) {
        FRebuilding = false;
        throw;
    }
    FRebuilding = false;
    MenuChanged();
}

std::vector<const TMenuItem*> TMenu::TopLevelItems() const {
    // Returns the root's children in order, hidden ones included; SyncItems filters them by
    // visibility.
    return std::vector<const TMenuItem*>(FItems->FItems.begin(), FItems->FItems.end());
}

namespace {

// The command of the item of ours at that position, known by the command it carries as item
// data; 0 for an item of someone else. An MDI client puts a maximised child's system menu in
// front of a frame's items and its minimise, restore and close buttons after them, and lists
// the children at the end of the window menu; those are the client's to take out. The system
// menu is the child's, and its item may carry the child's window as data, which is no command
// of ours.
UINT OwnCommand(HMENU menu, int position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    // Item data above kLastCommand cannot be a command number and is turned away before the
    // lookup. A value in range counts only if a live item has that number.
    if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info) || info.dwItemData == 0 ||
        info.dwItemData > kLastCommand)
        return 0;
    const auto command = static_cast<UINT>(info.dwItemData);
    return TMenuItem::FindByCommand(command) ? command : 0;
}

std::vector<int> OwnPositions(HMENU menu) {
    // Returns, in order, the positions of the entries that carry a live command; entries of anyone
    // else are left out.
    std::vector<int> positions;
    for (int position = 0, count = GetMenuItemCount(menu); position < count; ++position)
        if (OwnCommand(menu, position)) positions.push_back(position);
    return positions;
}

}  // namespace

// The items change in place, and a sub-menu stays the one it was as long as its item is shown:
// a menu open on the screen (the system tracks it by its handle) may be the one changing.
void TMenu::SyncItems(HMENU menu, const std::vector<const TMenuItem*>& items, bool bar) {
    // The first pass runs from the end, so deleting one entry does not shift positions still to
    // visit. The second pass makes the n-th shown item the n-th of ours: a match in place is
    // updated; otherwise a matching entry further on is taken out with its sub-menu and put at the
    // n-th place, or a new entry is inserted. Example: ours hold 5,7,9 and shown are 7,5,9. At
    // n=0, 7 is found at index 1, removed and inserted before 5, and the rest then match in place.
    std::vector<const TMenuItem*> shown;
    for (const TMenuItem* item : items)
        if (item->FVisible) shown.push_back(item);
    const std::vector<AnsiString> texts = ShownTexts(shown, FAutoHotkeys == maAutomatic);
    auto isShown = [&shown](UINT command) {
        return std::any_of(shown.begin(), shown.end(), [command](const TMenuItem* i) { return i->FCommand == command; });
    };
    // Items no longer shown go, with their sub-menus.
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position)
        if (const UINT command = OwnCommand(menu, position); command && !isShown(command))
            DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    for (size_t n = 0; n < shown.size(); ++n) {
        // ours is read again on every pass because the previous insert or removal moved positions.
        // The search starts at n, since ours[0..n-1] already match shown[0..n-1].
        const std::vector<int> ours = OwnPositions(menu);
        size_t found = n;
        while (found < ours.size() && OwnCommand(menu, ours[found]) != shown[n]->FCommand) ++found;
        if (found == n && n < ours.size()) {
            SetItem(menu, ours[n], shown[n], texts[n], bar, false);
            continue;
        }
        // Where the n-th of ours is, else after the last of ours, else after the items in front
        // that open a sub-menu.
        UINT at = 0;
        if (n < ours.size())
            at = static_cast<UINT>(ours[n]);
        else if (!ours.empty())
            at = static_cast<UINT>(ours.back() + 1);
        else
            while (static_cast<int>(at) < GetMenuItemCount(menu) && GetSubMenu(menu, static_cast<int>(at))) ++at;
        HMENU sub = nullptr;
        if (found < ours.size()) {   // further on: moved here with its sub-menu
            // RemoveMenu takes the entry out without destroying its sub-menu, and the new entry
            // takes that sub-menu over, so an open sub-menu keeps its handle.
            sub = GetSubMenu(menu, ours[found]);
            RemoveMenu(menu, static_cast<UINT>(ours[found]), MF_BYPOSITION);
        }
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_DATA | MIIM_SUBMENU;
        info.wID = shown[n]->FCommand;
        info.dwItemData = shown[n]->FCommand;
        info.hSubMenu = sub;
        if (!InsertMenuItemA(menu, at, TRUE, &info)) {
            // After a failed insert the moved sub-menu is in no entry at all, so it is destroyed
            // here.
            if (sub) DestroyMenu(sub);
            ThrowLastError("InsertMenuItem");
        }
        // Text, state and children are set after the insert; inserted=true lets SetItem delete the
        // new entry again if that step fails.
        SetItem(menu, static_cast<int>(at), shown[n], texts[n], bar, true);
    }
}

void TMenu::SetItem(HMENU menu, int position, const TMenuItem* item, const AnsiString& shownText, bool bar,
                    bool inserted) {
    // Sets type, state and text, and keeps the sub-menu in step. An existing sub-menu is synced in
    // place, and a new one is built fully before it is attached. The sub-menu of an item that lost
    // its children is detached and destroyed only after SetMenuItemInfo succeeds. Example: "&Save"
    // with Ctrl+S in a popup becomes "&Save\tCtrl+S", and the tab makes the system right-align the
    // shortcut.
    AnsiString text = shownText;
    // A bar item shows no shortcut.
    if (item->FShortCut != scNone && !bar) text += "\t" + ShortCutToText(item->FShortCut);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.fType = (item->IsLine() ? MFT_SEPARATOR : 0) | (FOwnerDraw ? MFT_OWNERDRAW : 0) |
                 (FBiDiMode != bdLeftToRight ? MFT_RIGHTORDER : 0);
    // An owner-drawn item or a line has no text of its own.
    info.dwTypeData = !item->IsLine() && !FOwnerDraw ? const_cast<char*>(text.c_str()) : nullptr;
    info.fState = (item->FEnabled ? 0 : MFS_DISABLED) | (item->FChecked ? MFS_CHECKED : 0) |
                  (item->FDefault ? MFS_DEFAULT : 0);
    const std::vector<const TMenuItem*> subItems(item->FItems.begin(), item->FItems.end());
    HMENU sub = GetSubMenu(menu, position);
    HMENU dropped = nullptr;
    if (!subItems.empty() && sub) {
        SyncItems(sub, subItems, false);
    } else if (!subItems.empty()) {
        sub = CreatePopupMenu();
        if (!sub) ThrowLastError("CreatePopupMenu");
        try {
            SyncItems(sub, subItems, false);
        } catch (...) {
            DestroyMenu(sub);
            throw;
        }
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = sub;
    } else if (sub) {
        info.fMask |= MIIM_SUBMENU;
        info.hSubMenu = nullptr;
        dropped = sub;
    }
    if (!SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) {
        // info.hSubMenu is non-null only for a popup made just above, so only a fresh sub-menu is
        // destroyed; a kept one stays in its entry.
        if (info.hSubMenu) DestroyMenu(info.hSubMenu);
        if (inserted) DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
        ThrowLastError("SetMenuItemInfo");
    }
    if (dropped) DestroyMenu(dropped);
}

void TMenu::SetOwnerDraw(bool value) {
    // Each menu-wide setting rebuilds through ItemChanged, since it changes the type or text of
    // every item.
    if (FOwnerDraw == value) return;
    FOwnerDraw = value;
    ItemChanged();
}

void TMenu::SetImages(TImageList* value) {
    if (FImages == value) return;
    ReplaceReference(FImages, value);
    ItemChanged();
}

void TMenu::SetBiDiMode(TBiDiMode value) {
    if (FBiDiMode == value) return;
    FBiDiMode = value;
    ItemChanged();
}

void TMenu::SetAutoHotkeys(TMenuAutoFlag value) {
    if (FAutoHotkeys == value) return;
    FAutoHotkeys = value;
    ItemChanged();
}

void TMenu::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    // Clears the image list when that component is freed, so FImages does not point at it
    // afterwards.
    if (operation == opRemove && component == FImages) FImages = nullptr;
}

TMenuItem* TMenu::FindItem(UINT command) const {
    // A live command belongs here only when its item is under this menu or under the menu
    // ShownMenu returns, such as a merged child's. The root item never counts, because it is no
    // entry of any handle.
    TMenuItem* item = TMenuItem::FindByCommand(command);
    if (!item) return nullptr;
    TMenu* menu = item->GetParentMenu();
    const bool ours = menu == this || (menu && menu == ShownMenu());
    return ours && item != menu->FItems.get() ? item : nullptr;
}

bool TMenu::IsShortCut(const TMessage& message) {
    // The search is depth-first in item order, and a disabled or hidden item is skipped with its
    // whole branch. Only an item without children matches, and the first match wins, so of two
    // items sharing a shortcut the earlier one is clicked. Returns whether an item was clicked.
    if (message.Msg != WM_KEYDOWN && message.Msg != WM_SYSKEYDOWN) return false;
    const TShortCut wanted = ShortCutOfMessage(message);
    std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
        for (TMenuItem* item : parent->FItems) {
            if (!item->FEnabled || !item->FVisible) continue;
            if (item->FShortCut == wanted && item->FItems.empty()) return item;
            if (TMenuItem* inner = find(item)) return inner;
        }
        return nullptr;
    };
    TMenuItem* item = find(FItems.get());
    if (!item) return false;
    item->Click();
    return true;
}

int TMenu::HotkeyPosition(HMENU menu, char key) const {
    // Rebuilds the shown texts of the open menu from its entries in order, so automatic hot keys
    // come out exactly as SyncItems gave them. It returns the position of the first enabled,
    // non-line entry whose hot key is the key pressed. Any entry not of this menu, or entries with
    // different parents, give -1, which leaves the message to default processing. Example: 'o'
    // against "F&ind","F&ormat" gives 1.
    const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    const int count = GetMenuItemCount(menu);
    const TMenuItem* parent = nullptr;
    std::vector<const TMenuItem*> shown;
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA;
        if (!GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) return -1;
        const TMenuItem* item = FindItem(static_cast<UINT>(info.dwItemData));
        if (!item || (parent && item->FParent != parent)) return -1;   // not a sub-menu of ours
        parent = item->FParent;
        shown.push_back(item);
    }
    const std::vector<AnsiString> texts = ShownTexts(shown, FAutoHotkeys == maAutomatic);
    for (size_t n = 0; n < shown.size(); ++n)
        if (shown[n]->FEnabled && !shown[n]->IsLine() && HotkeyOf(texts[n]) == wanted) return static_cast<int>(n);
    return -1;
}

bool TMenu::DispatchMenuMessage(TMessage& message) {
    if (!MenuItemMessage(message)) return false;
    switch (message.Msg) {
    case WM_COMMAND: {
        TMenuItem* item = FindItem(LOWORD(message.WParam));
        // A command that is not one of ours returns false with Result untouched, so the hook
        // passes the message on.
        if (!item) return false;
        message.Result = 0;
        // A disabled item's command is still taken, so it reaches no other handler, but the item
        // is not clicked.
        if (item->FEnabled) item->Click();
        return true;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(message.LParam);
        TMenuItem* item = FindItem(static_cast<UINT>(mis->itemData));
        if (!item) return false;
        // The canvas only measures here; it gets the menu font so that widths match what
        // WM_DRAWITEM will draw.
        TWindowDC dc(nullptr);
        TBorrowedCanvas canvas(dc.Get());
        UseMenuFont(canvas);
        int width = static_cast<int>(mis->itemWidth), height = static_cast<int>(mis->itemHeight);
        item->MeasureItem(&canvas, width, height);
        // A handler's negative result is clamped to 0, since the struct fields are unsigned.
        mis->itemWidth = static_cast<UINT>(std::max(width, 0));
        mis->itemHeight = static_cast<UINT>(std::max(height, 0));
        message.Result = TRUE;
        return true;
    }
    case WM_MENUCHAR: {
        // Owner-drawn items have no text for the system to find hot keys in.
        const int position = HotkeyPosition(reinterpret_cast<HMENU>(message.LParam),
                                            static_cast<char>(LOWORD(message.WParam) & 0xFF));
        if (position < 0) return false;
        // MNC_EXECUTE with the position makes the system choose that item and close the menu, as a
        // hot key does for a text item.
        message.Result = MAKELRESULT(position, MNC_EXECUTE);
        return true;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(message.LParam);
        TMenuItem* item = FindItem(static_cast<UINT>(dis->itemData));
        if (!item) return false;
        // SaveDC and RestoreDC put back whatever the canvas changed in the system's DC. The canvas
        // sits in its own block, so its destructor hands the DC back before RestoreDC runs.
        const int saved = SaveDC(dis->hDC);
        {
            TBorrowedCanvas canvas(dis->hDC);
            UseMenuFont(canvas);
            item->DrawItem(&canvas, FromRECT(dis->rcItem), (dis->itemState & ODS_SELECTED) != 0);
        }
        RestoreDC(dis->hDC, saved);
        message.Result = TRUE;
        return true;
    }
    }
    return false;
}

// ---- TMainMenu ----------------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* owner) : TMenu(owner) {}

TMainMenu::~TMainMenu() {
    // First the menu unmerges from its host, so the host rebuilds without its items. Then it drops
    // the child's back link and free notification, and last it leaves its form.
    BeginDestroy();
    if (FMergedInto) FMergedInto->Merge(nullptr);
    if (FMerged) {
        FMerged->FMergedInto = nullptr;
        FMerged->RemoveFreeNotification(this);
        FMerged = nullptr;
    }
    Detach();
}

HMENU TMainMenu::CreateMenuHandle() { return CreateMenu(); }

std::vector<const TMenuItem*> TMainMenu::TopLevelItems() const {
    // The order is the frame's items minus every group the child uses, with each child item placed
    // before the first item of a higher group. Example: frame groups 0,1,5 and child groups 1,2
    // give 0, child 1, child 2, 5. Child items of equal group keep their own order.
    std::vector<const TMenuItem*> items = TMenu::TopLevelItems();
    if (!FMerged) return items;
    std::vector<const TMenuItem*> child = FMerged->TMenu::TopLevelItems();
    // The child's groups replace the frame's.
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const TMenuItem* own) {
                                   return std::any_of(child.begin(), child.end(), [own](const TMenuItem* c) {
                                       return c->GetGroupIndex() == own->GetGroupIndex();
                                   });
                               }),
                items.end());
    // Each child item goes after the items of groups up to its own.
    for (const TMenuItem* item : child) {
        auto at = std::find_if(items.begin(), items.end(),
                               [item](const TMenuItem* i) { return i->GetGroupIndex() > item->GetGroupIndex(); });
        items.insert(at, item);
    }
    return items;
}

void TMainMenu::Merge(TMainMenu* childMenu) {
    // Merging a menu with itself counts as unmerging. A child already merged elsewhere is first
    // taken from that host, so a menu is merged into at most one host. The free notifications let
    // each side's Notification clear its pointer when the other side is destroyed.
    if (childMenu == this) childMenu = nullptr;
    if (childMenu == FMerged) return;
    if (FMerged) {
        FMerged->FMergedInto = nullptr;
        FMerged->RemoveFreeNotification(this);
    }
    if (childMenu && childMenu->FMergedInto) childMenu->FMergedInto->Merge(nullptr);
    FMerged = childMenu;
    if (FMerged) {
        FMerged->FMergedInto = this;
        FMerged->FreeNotification(this);
    }
    ItemsChanged();
}

void TMainMenu::MenuChanged() {
    // Nothing is drawn until the form has a window. DrawMenuBar repaints the bar, which the system
    // does not redraw by itself after the menu's entries change.
    if (!FForm || !FForm->HandleAllocated()) return;
    // The window menu's sub-menu was made anew: the MDI client lists the children in the new one.
    if (FForm->GetFormStyle() == fsMDIForm) FForm->WindowMenuChanged();
    DrawMenuBar(FForm->GetHandle());
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == FMerged) {
        FMerged = nullptr;
        if (!IsDestroying()) ItemsChanged();
    }
    if (operation == opRemove && component == FMergedInto) FMergedInto = nullptr;
    if (operation == opRemove && component == FForm) {
        // The window still holds the menu: it must not destroy it with itself.
        if (FForm->HandleAllocated() && GetMenu(FForm->GetHandle()) == GetHandle()) SetMenu(FForm->GetHandle(), nullptr);
        // The form is going, so its map entry and hook are dropped here without a call to
        // RemoveFreeNotification.
        FHook.reset();
        FormMenus().erase(FForm);
        FForm = nullptr;
    }
}

void TMainMenu::Attach(TCustomForm* form) {
    // Detach comes first, so a menu shows on one form at a time. The hook gives each form message
    // to DispatchMenuMessage first and passes the rest to the procedure it replaced.
    Detach();
    // An MDI child's window has no menu bar: its frame shows the menu. A form whose window is
    // not made yet gets the menu when it is: a menu set does not end the form's construction.
    HWND window = form->GetFormStyle() == fsMDIChild ? nullptr : form->GetHandleIfAllocated();
    FForm = form;
    FForm->FreeNotification(this);
    FormMenus()[form] = this;
    FHook = std::make_unique<TWindowProcHook>(form, [this](TMessage& m) {
        if (!DispatchMenuMessage(m)) FHook->Previous(m);
    });
    if (!window) return;
    if (form->GetFormStyle() == fsMDIForm)
        form->ShowFrameMenu(GetHandle(), WindowMenuHandle(form));
    else if (!SetMenu(window, GetHandle()))
        ThrowLastError("SetMenu");
}

HMENU TMainMenu::WindowMenuHandle(TCustomForm* form) {
    // The form's window menu counts only when it belongs to this menu; its sub-menu handle is
    // where the MDI client lists the children.
    TMenuItem* window = form->GetWindowMenu();
    return window && window->GetParentMenu() == this ? window->GetHandle() : nullptr;
}

void TMainMenu::Detach() {
    // The link to the form always goes. The window's menu is taken away only while the window
    // still shows this menu's handle, so a menu set there by other code stays.
    if (!FForm) return;
    TCustomForm* form = FForm;
    FHook.reset();
    FForm = nullptr;
    FormMenus().erase(form);
    form->RemoveFreeNotification(this);
    if (!form->HandleAllocated() || GetMenu(form->GetHandle()) != GetHandle()) return;
    if (!form->IsDestroying() && form->GetFormStyle() == fsMDIForm) {
        // The client takes a maximised child's buttons and the children's list with it.
        form->ShowFrameMenu(nullptr, WindowMenuHandle(form));
    } else {
        SetMenu(form->GetHandle(), nullptr);
    }
}

void SetFormMenu(TCustomForm* form, TMainMenu* menu) {
    // Sets or clears a form's menu by way of the map, and setting the same menu again does
    // nothing. Afterwards an MDI frame re-merges its active child's menu, and an active MDI child
    // has its new menu merged into its frame's bar.
    if (!form) return;
    if (TMainMenu* old = GetFormMenu(form)) {
        if (old == menu) return;
        old->Detach();
    }
    if (menu)
        menu->Attach(form);
    else if (form->HandleAllocated())
        SetMenu(form->GetHandle(), nullptr);
    // The frame's menu bar shows its active child's menu.
    if (form->GetFormStyle() == fsMDIForm) MergeActiveChildMenu(form);
    if (TCustomForm* frame = MDIFrameOf(form); frame && frame->GetActiveMDIChild() == form) MergeChildMenu(frame, form);
}

TMainMenu* GetFormMenu(TCustomForm* form) {
    auto it = FormMenus().find(form);
    return it == FormMenus().end() ? nullptr : it->second;
}

TCustomForm* MDIFrameOf(TCustomForm* child) {
    // Walks the window parents from child to MDI client to frame. The frame is accepted only if it
    // is a form whose client window is that one, and the result is null for a child with no window
    // or one that is not an MDI child.
    if (!child || child->GetFormStyle() != fsMDIChild || !child->HandleAllocated()) return nullptr;
    HWND client = ::GetParent(child->GetHandle());
    auto* frame = dynamic_cast<TCustomForm*>(FindControl(client ? ::GetParent(client) : nullptr));
    return frame && frame->GetClientHandle() == client ? frame : nullptr;
}

void MergeChildMenu(TCustomForm* frame, TCustomForm* child) {
    // A null child, or a child without a menu, unmerges; a frame's menu that is being destroyed is
    // left alone.
    TMainMenu* menu = frame ? GetFormMenu(frame) : nullptr;
    if (menu && !menu->IsDestroying()) menu->Merge(child ? GetFormMenu(child) : nullptr);
}

void MergeActiveChildMenu(TCustomForm* frame) {
    if (frame && !frame->IsDestroying()) MergeChildMenu(frame, frame->GetActiveMDIChild());
}

// ---- TPopupMenu ---------------------------------------------------------------------------

namespace {
// One class name is shared by all popup menus of this instance.
const char kPopupWindowClass[] = "TPagewrapPopupList";
}

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The class is registered only when it is not yet known, so later popups reuse it.
    if (!GetClassInfoExA(gui_internal::Instance(), kPopupWindowClass, &wc)) {
        wc = WNDCLASSEXA{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = gui_internal::Instance();
        wc.lpszClassName = kPopupWindowClass;
        if (!RegisterClassExA(&wc)) ThrowLastError("RegisterClassEx (popup menu window)");
    }
    // A hidden top-level window: TrackPopupMenu wants an owner that can be foreground.
    FWindow = CreateWindowExA(WS_EX_TOOLWINDOW, kPopupWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              gui_internal::Instance(), nullptr);
    if (!FWindow) ThrowLastError("CreateWindowEx (popup menu window)");
    // GWLP_USERDATA links the window to this object for WindowProc. Messages sent during
    // CreateWindowEx find null there and go to DefWindowProc.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TPopupMenu::~TPopupMenu() {
    BeginDestroy();
    // Messages still queued for the window go with it.
    SetWindowLongPtrA(FWindow, GWLP_USERDATA, 0);
    DestroyWindow(FWindow);
}

HMENU TPopupMenu::CreateMenuHandle() { return CreatePopupMenu(); }

void TPopupMenu::Popup(int x, int y) {
    // OnPopup runs before the handle is fetched, so changes made in it are in the menu shown.
    // Without TPM_RETURNCMD the chosen command arrives at FWindow as WM_COMMAND, and WindowProc
    // dispatches it.
    if (OnPopup) OnPopup(this);
    HMENU menu = GetHandle();
    const UINT align = GetBiDiMode() == bdLeftToRight ? TPM_LEFTALIGN : TPM_RIGHTALIGN;
    SetForegroundWindow(FWindow);
    TrackPopupMenu(menu, align | TPM_RIGHTBUTTON, x, y, 0, FWindow, nullptr);
    // The menu loop can end without a message for the window: let it see one.
    PostMessageA(FWindow, WM_NULL, 0, 0);
}

LRESULT CALLBACK TPopupMenu::WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Exceptions are caught here because they must not cross the system's call into the window
    // procedure; they go to Application, and the message returns 0. Messages not taken by the menu
    // go to DefWindowProc.
    auto* self = reinterpret_cast<TPopupMenu*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    try {
        if (self && self->DispatchMenuMessage(m)) return m.Result;
    } catch (...) {
        Application->HandleException(self);
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}
