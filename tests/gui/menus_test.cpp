// Menus on real windows: shortcut texts, shortcut matching, the item tree and its system menu,
// a form's menu bar, automatic hot keys, and a popup shown for real (owner-draw measuring and
// drawing, and a click chosen with the keyboard).
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "classlib/gui/application.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/menus.h"
#include "tests/gui/gui_test_support.h"
#include "tests/support/menu_loop_action.h"

namespace {

// Registers a global gtest environment so Application->Initialize() runs once, before the first
// test of the binary, which every test here needs to make windows and menus.
class GuiEnvironment : public ::testing::Environment {
    void SetUp() override { Application->Initialize(); }
};
// gtest takes ownership of the environment; the static initialiser only exists so the registration
// happens before the tests start.
const auto* kEnv = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Builds an item with a null argument, gives it a caption and a shortcut (none by default), then
// hands it to its parent with Add. The tests free items through their parent or menu (delete b
// frees its sub-items), so the returned pointer is only a handle for later checks.
TMenuItem* NewItem(TMenuItem* parent, const AnsiString& caption, TShortCut shortCut = scNone) {
    auto* item = new TMenuItem(nullptr);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    parent->Add(item);
    return item;
}

// Reads the item's text as the system holds it, by position, not by command. The buffer starts
// zeroed, so a failed call yields "", and a text longer than 127 characters is cut short.
std::string MenuString(HMENU menu, int position) {
    char text[128] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

// Holds Ctrl / Shift down in this thread's key state while alive.
class HeldKeys {
public:
    // Saves all 256 key states before changing a copy, so the destructor can put back exactly what
    // was there. 0x80 is the high bit that Windows reports as "key down".
    explicit HeldKeys(std::vector<int> keys) {
        GetKeyboardState(FSaved);
        BYTE state[256];
        memcpy(state, FSaved, sizeof state);
        for (int k : keys) state[k] = 0x80;
        SetKeyboardState(state);
    }
    // Each case builds its HeldKeys inside the loop body, so the keys are released at the end of
    // each iteration and the next case starts from the saved state.
    ~HeldKeys() { SetKeyboardState(FSaved); }

private:
    BYTE FSaved[256];
};

// LParam carries a repeat count of 1 in its low word. Bit 29 is the context code that Windows sets
// when Alt is down; alt=true gives 0x20000001, as a real WM_SYSKEYDOWN would.
TMessage KeyMessage(UINT msg, WPARAM key, bool alt = false) {
    TMessage m;
    m.Msg = msg;
    m.WParam = key;
    m.LParam = 1 | (alt ? (1 << 29) : 0);
    return m;
}

}  // namespace

// Modifiers are named in the order Shift, Ctrl, Alt whatever order they were combined in. scNone
// and a key with no name both give an empty text.
TEST(Menus, ShortCutToTextNamesModifiersInOrderAndKnownKeys) {
    const struct {
        TShortCut ShortCut;
        const char* Text;
    } cases[] = {
        {MakeShortCut('S', scCtrl), "Ctrl+S"},
        {MakeShortCut('7', scAlt), "Alt+7"},
        {MakeShortCut(VK_F2, scShift | scCtrl), "Shift+Ctrl+F2"},
        {MakeShortCut(VK_F12, scNone), "F12"},
        {MakeShortCut(VK_DELETE, scShift | scCtrl | scAlt), "Shift+Ctrl+Alt+Del"},
        {MakeShortCut(VK_INSERT, scCtrl), "Ctrl+Ins"},
        {MakeShortCut(VK_RETURN, scAlt), "Alt+Enter"},
        {MakeShortCut(VK_ESCAPE, scNone), "Esc"},
        {MakeShortCut(VK_BACK, scAlt), "Alt+BkSp"},
        {MakeShortCut(VK_PRIOR, scNone), "PgUp"},
        {MakeShortCut(VK_NEXT, scNone), "PgDn"},
        {MakeShortCut(VK_SPACE, scCtrl), "Ctrl+Space"},
        {MakeShortCut(VK_LEFT, scNone), "Left"},
        {scNone, ""},
        {MakeShortCut(VK_SHIFT, scCtrl), ""},   // a key without a name
    };
    for (const auto& c : cases) EXPECT_EQ(ShortCutToText(c.ShortCut), c.Text) << std::hex << c.ShortCut;
}

TEST(Menus, IsShortCutClicksTheMatchingEnabledVisibleItemAtAnyDepth) {
    TPopupMenu menu(nullptr);
    std::vector<std::string> clicked;
    // Each tracked item records its own caption on click and checks that the sender is that item.
    // The lambda copies item and refers to clicked, which lives until the end of the test.
    auto track = [&clicked](TMenuItem* item) {
        item->OnClick = [&clicked, item](TObject* sender) {
            EXPECT_EQ(sender, item);
            clicked.push_back(item->GetCaption());
        };
    };
    TMenuItem* file = NewItem(menu.GetItems(), "File");
    track(NewItem(file, "Save", MakeShortCut('S', scCtrl)));
    TMenuItem* more = NewItem(file, "More");
    track(NewItem(more, "Deep", MakeShortCut(VK_F5, scNone)));
    track(NewItem(file, "Alt", MakeShortCut('X', scAlt)));
    // The item is tracked before it is disabled, so a click that should not happen would still be
    // recorded and fail the case.
    TMenuItem* off = NewItem(file, "Off", MakeShortCut('D', scCtrl));
    track(off);
    off->SetEnabled(false);
    TMenuItem* hidden = NewItem(file, "Hidden", MakeShortCut('H', scCtrl));
    track(hidden);
    hidden->SetVisible(false);
    // Here the branch is disabled while its child stays enabled, which checks that the search does
    // not descend through a disabled parent.
    TMenuItem* closedBranch = NewItem(menu.GetItems(), "Closed");
    closedBranch->SetEnabled(false);
    track(NewItem(closedBranch, "Under", MakeShortCut('U', scCtrl)));

    const struct {
        TMessage Message;
        std::vector<int> Held;
        bool Taken;
        const char* Clicked;
    } cases[] = {
        {KeyMessage(WM_KEYDOWN, 'S'), {VK_CONTROL}, true, "Save"},
        {KeyMessage(WM_KEYDOWN, 'S'), {}, false, ""},                        // Ctrl not held
        {KeyMessage(WM_KEYDOWN, 'S'), {VK_CONTROL, VK_SHIFT}, false, ""},    // one modifier too many
        {KeyMessage(WM_KEYDOWN, VK_F5), {}, true, "Deep"},
        {KeyMessage(WM_SYSKEYDOWN, 'X', true), {}, true, "Alt"},
        {KeyMessage(WM_KEYUP, 'S'), {VK_CONTROL}, false, ""},
        {KeyMessage(WM_KEYDOWN, 'D'), {VK_CONTROL}, false, ""},              // disabled item
        {KeyMessage(WM_KEYDOWN, 'H'), {VK_CONTROL}, false, ""},              // invisible item
        {KeyMessage(WM_KEYDOWN, 'U'), {VK_CONTROL}, false, ""},              // under a disabled item
    };
    // Each case starts with no clicks recorded and its own held keys. A match must both be
    // reported by IsShortCut and fire exactly one OnClick; the size check catches a shortcut that
    // fires twice.
    for (const auto& c : cases) {
        clicked.clear();
        HeldKeys held(c.Held);
        EXPECT_EQ(menu.IsShortCut(c.Message), c.Taken) << c.Message.WParam;
        EXPECT_EQ(clicked.empty() ? "" : clicked.front(), c.Clicked);
        EXPECT_LE(clicked.size(), 1u);
    }
}

TEST(Menus, ItemTreeMovesItemsRefusesCyclesAndForgetsFreedItems) {
    TPopupMenu menu(nullptr);
    TMenuItem* a = NewItem(menu.GetItems(), "A");
    TMenuItem* b = NewItem(menu.GetItems(), "B");
    TMenuItem* child = NewItem(a, "Child");
    EXPECT_EQ(child->GetParent(), a);
    EXPECT_EQ(child->GetParentMenu(), &menu);

    // Add on an item that already has a parent moves it, so a is left empty and child becomes b's
    // first item.
    b->Add(child);   // moves
    EXPECT_EQ(a->Count(), 0);
    EXPECT_EQ(b->IndexOf(child), 0);
    // Adding an item under itself or under its own descendant would make a cycle, and is refused.
    // Inserting at 5 into b, which holds one item, is past the end and is refused too.
    EXPECT_THROW(child->Add(b), EMenuError);
    EXPECT_THROW(child->Add(child), EMenuError);
    EXPECT_THROW(b->Insert(5, new TMenuItem(&menu)), EMenuError);

    // Moving within one parent lands at the asked place.
    menu.GetItems()->Insert(2, a);
    // Before the move the root holds [A, B]; a ends at index 1, behind B.
    EXPECT_EQ(menu.GetItems()->IndexOf(a), 1);

    // The command is read while child is alive, because child is freed together with b and cannot
    // be asked afterwards.
    const UINT command = child->GetCommand();
    EXPECT_EQ(menu.FindItem(command), child);
    delete b;   // frees its sub-items too
    EXPECT_EQ(menu.GetItems()->Count(), 1);
    // Both the global lookup and the menu's own lookup must forget the freed item's command, so a
    // late WM_COMMAND cannot reach freed memory.
    EXPECT_EQ(TMenuItem::FindByCommand(command), nullptr);
    EXPECT_EQ(menu.FindItem(command), nullptr);

    // Delete takes an item out without freeing it.
    menu.GetItems()->Delete(0);
    // Delete detaches a from its parent and its menu, so the test frees it itself.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(a->GetParentMenu(), nullptr);
    delete a;
}

TEST(Menus, SystemMenuFollowsTheItemsAndGetsAutomaticHotkeys) {
    TPopupMenu menu(nullptr);
    NewItem(menu.GetItems(), "Open");
    // O is already Open's automatic hot key and P is Print's explicit one, so the automatic choice
    // moves on to the next free letter, t.
    NewItem(menu.GetItems(), "Options");   // O is taken
    NewItem(menu.GetItems(), "&Print");
    NewItem(menu.GetItems(), "-");
    // A caption that ends in a bracketed letter gets its & inside the brackets rather than on the
    // first character.
    NewItem(menu.GetItems(), "文件(F)");
    TMenuItem* save = NewItem(menu.GetItems(), "Save", MakeShortCut('S', scCtrl));
    HMENU handle = menu.GetHandle();
    // Six positions including the separator; only the system text gains & and the tab with the
    // shortcut text.
    ASSERT_EQ(GetMenuItemCount(handle), 6);
    EXPECT_EQ(MenuString(handle, 0), "&Open");
    EXPECT_EQ(MenuString(handle, 1), "Op&tions");   // O is Open's, P is Print's
    EXPECT_EQ(MenuString(handle, 2), "&Print");
    EXPECT_EQ(MenuString(handle, 4), "文件(&F)");
    EXPECT_EQ(MenuString(handle, 5), "&Save\tCtrl+S");
    EXPECT_EQ(save->GetCaption(), "Save");   // the caption keeps its text

    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STATE;
    // The state is changed after the handle exists, so this checks that the live system menu is
    // updated in place.
    save->SetEnabled(false);
    save->SetChecked(true);
    ASSERT_TRUE(GetMenuItemInfoA(handle, 5, TRUE, &info));
    EXPECT_TRUE(info.fState & MFS_DISABLED);
    EXPECT_TRUE(info.fState & MFS_CHECKED);
    // info is reused with the same mask and cbSize, so only the separator's type flag is read
    // here.
    GetMenuItemInfoA(handle, 3, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_SEPARATOR);

    // A hidden item is taken out of the system menu (6 to 5), and the positions of the items
    // before it stay the same.
    save->SetVisible(false);
    EXPECT_EQ(GetMenuItemCount(handle), 5);
    menu.SetAutoHotkeys(maManual);
    EXPECT_EQ(MenuString(handle, 0), "Open");
    menu.SetOwnerDraw(true);
    GetMenuItemInfoA(handle, 0, TRUE, &info);
    EXPECT_TRUE(info.fType & MFT_OWNERDRAW);
}

TEST(Menus, FormMenuBarRoutesCommandsAndSurvivesEitherBeingFreedFirst) {
    // Runs once per destruction order: the form first (which frees the menu it owns), then the
    // menu first with the form still alive.
    for (bool formFirst : {true, false}) {
        auto form = std::make_unique<TForm>(nullptr);
        auto* menu = new TMainMenu(form.get());
        TMenuItem* file = NewItem(menu->GetItems(), "File");
        int clicks = 0;
        NewItem(file, "Go")->OnClick = [&clicks](TObject*) { ++clicks; };
        SetFormMenu(form.get(), menu);
        HWND window = form->GetHandle();
        EXPECT_EQ(GetMenu(window), menu->GetHandle());
        EXPECT_EQ(GetFormMenu(form.get()), menu);

        // The wParam of WM_COMMAND is the item's command; the form's window routes it to the
        // item's OnClick.
        SendMessageA(window, WM_COMMAND, file->Items(0)->GetCommand(), 0);
        EXPECT_EQ(clicks, 1);
        // A disabled item gets no click even from a WM_COMMAND sent directly, so clicks stays at
        // 1.
        file->Items(0)->SetEnabled(false);
        SendMessageA(window, WM_COMMAND, file->Items(0)->GetCommand(), 0);
        EXPECT_EQ(clicks, 1);

        NewItem(menu->GetItems(), "Help");
        EXPECT_EQ(GetMenuItemCount(GetMenu(window)), 2);

        if (formFirst) {
            form.reset();   // frees the menu it owns
        } else {
            // Freeing the menu first must take it off the window and out of the form, and a later
            // command id must find nothing to call.
            delete menu;
            EXPECT_EQ(GetMenu(window), nullptr);
            EXPECT_EQ(GetFormMenu(form.get()), nullptr);
            SendMessageA(window, WM_COMMAND, 1, 0);   // nobody there now
            form.reset();
        }
    }
}

// Items change in place: a sub-menu the system may be showing stays the same handle through
// every change of its items or of the menu, and goes only with its item.
TEST(Menus, SubMenusKeepTheirHandlesThroughItemAndMenuChanges) {
    TMainMenu menu(nullptr);
    TMenuItem* file = NewItem(menu.GetItems(), "&File");
    TMenuItem* open = NewItem(file, "&Open");
    TMenuItem* recent = NewItem(file, "&Recent");
    NewItem(recent, "one.txt");
    TMenuItem* edit = NewItem(menu.GetItems(), "&Edit");
    NewItem(edit, "&Copy");
    // Asking the main menu for its handle makes the whole tree's handles, so the sub-menu handles
    // read next already exist.
    menu.GetHandle();
    const HMENU fileMenu = file->GetHandle(), recentMenu = recent->GetHandle(), editMenu = edit->GetHandle();
    ASSERT_TRUE(fileMenu && recentMenu && editMenu);
    const std::function<void()> changes[] = {
        [&] { open->SetCaption("&Open file"); },
        [&] { file->SetCaption("F&iles"); },
        [&] { open->SetEnabled(false); },
        [&] { open->SetChecked(true); },
        [&] { open->SetShortCut(MakeShortCut('O', scCtrl)); },
        [&] { menu.SetOwnerDraw(true); },
        [&] { menu.SetOwnerDraw(false); },
        [&] { menu.SetAutoHotkeys(maManual); },
        [&] { NewItem(file, "E&xit"); },
        [&] { menu.GetItems()->Insert(0, edit); },   // moved in front of File
    };
    // Each change is applied in turn, cumulatively. The index i is streamed so a failure names the
    // change that replaced or destroyed a handle.
    for (size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_EQ(file->GetHandle(), fileMenu) << i;
        EXPECT_EQ(recent->GetHandle(), recentMenu) << i;
        EXPECT_EQ(edit->GetHandle(), editMenu) << i;
        EXPECT_TRUE(IsMenu(fileMenu) && IsMenu(recentMenu) && IsMenu(editMenu)) << i;
    }
    EXPECT_EQ(MenuString(menu.GetHandle(), 0), "&Edit");
    EXPECT_EQ(MenuString(menu.GetHandle(), 1), "F&iles");
    // After every change: Open renamed, with Ctrl+O after a tab; File holds Open, Recent and the
    // added Exit.
    EXPECT_EQ(MenuString(fileMenu, 0), "&Open file\tCtrl+O");
    EXPECT_EQ(GetMenuItemCount(fileMenu), 3);
    EXPECT_EQ(GetMenuState(fileMenu, 0, MF_BYPOSITION) & (MF_GRAYED | MF_CHECKED), static_cast<UINT>(MF_GRAYED | MF_CHECKED));
    // Freeing an item destroys its own sub-menu handle and removes its entry from the parent's
    // menu, leaving 2 items.
    delete recent;
    EXPECT_FALSE(IsMenu(recentMenu));
    EXPECT_EQ(GetMenuItemCount(fileMenu), 2);
}

// A form's window made again (a new border style) shows the same menu, which still answers.
TEST(Menus, FormMenuBarStaysThroughANewWindow) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* menu = new TMainMenu(form.get());
    TMenuItem* file = NewItem(menu->GetItems(), "File");
    int clicks = 0;
    NewItem(file, "Go")->OnClick = [&clicks](TObject*) { ++clicks; };
    SetFormMenu(form.get(), menu);
    HWND old = form->GetHandle();
    const HMENU bar = menu->GetHandle();
    ASSERT_EQ(GetMenu(old), bar);
    // Changing the border style makes a new window, so the old HWND is gone and the bar must be
    // reattached to the new one.
    form->SetBorderStyle(bsSingle);
    HWND window = form->GetHandle();
    ASSERT_NE(window, old);
    EXPECT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenu(window), bar);
    SendMessageA(window, WM_COMMAND, file->Items(0)->GetCommand(), 0);
    EXPECT_EQ(clicks, 1);
}

TEST(Menus, PopupMeasuresAndDrawsOwnerDrawnItemsThroughItsWindow) {
    TPopupMenu menu(nullptr);
    menu.SetOwnerDraw(true);
    std::vector<std::string> measured, drawn;
    for (const char* caption : {"One", "-", "Two"}) {
        TMenuItem* item = NewItem(menu.GetItems(), caption);
        // Separators are measured 7 tall and other items 30, so the drawing check and the popup
        // height below can be traced: 30 + 7 + 30.
        item->OnMeasureItem = [&measured, item](TObject* sender, TCanvas* canvas, int& width, int& height) {
            EXPECT_EQ(sender, item);
            EXPECT_TRUE(canvas->HandleAllocated());
            measured.push_back(item->GetCaption());
            width = 120;
            height = item->IsLine() ? 7 : 30;
        };
        item->OnDrawItem = [&drawn, item](TObject*, TCanvas* canvas, const TRect& rect, bool) {
            drawn.push_back(item->GetCaption());
            EXPECT_EQ(rect.Height(), item->IsLine() ? 7 : 30);
            canvas->FillRect(rect);
        };
    }
    bool popupSeen = false;
    menu.OnPopup = [&popupSeen](TObject*) { popupSeen = true; };
    RECT shown{};
    // Popup returns only once the menu loop ends. The action reads the client size of the system's
    // popup window (class #32768) and then calls EndMenu.
    MenuLoopAction close([&shown] {
        if (HWND popup = FindWindowA("#32768", nullptr)) GetClientRect(popup, &shown);
        EndMenu();
    });
    menu.Popup(100, 100);
    EXPECT_TRUE(popupSeen);
    EXPECT_EQ(measured, (std::vector<std::string>{"One", "-", "Two"}));
    EXPECT_EQ(drawn, (std::vector<std::string>{"One", "-", "Two"}));
    // Only a lower bound is checked, because the client area may hold more than the measured
    // items.
    EXPECT_GE(shown.bottom - shown.top, 30 + 7 + 30);
}

TEST(Menus, PopupClickRunsFromTheMessageLoopAndNeverReachesAFreedMenu) {
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    int clicks = 0;
    NewItem(menu->GetItems(), "First")->OnClick = [&clicks](TObject*) { ++clicks; };
    // The window handle is kept so that its destruction can be checked after the menu is freed.
    HWND window = menu->GetWindowHandle();
    {
        // Down and Enter in the menu loop choose the first item.
        MenuLoopAction choose([] {
            // Down moves to the first item and Enter chooses it; both are posted so they are
            // processed inside the menu loop.
            HWND popup = FindWindowA("#32768", nullptr);
            PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
            PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
        });
        menu->Popup(50, 50);
    }
    // The click is not delivered during Popup; it arrives through the message loop, so the test
    // pumps messages for up to 2000 ms.
    EXPECT_TRUE(PumpUntil([&clicks] { return clicks == 1; }, 2000));

    // A command for an item of another menu is not this menu's.
    TPopupMenu other(nullptr);
    TMenuItem* foreign = NewItem(other.GetItems(), "Foreign");
    int foreignClicks = 0;
    foreign->OnClick = [&foreignClicks](TObject*) { ++foreignClicks; };
    // The command belongs to another menu's item, so this menu's window must not run it.
    SendMessageA(window, WM_COMMAND, foreign->GetCommand(), 0);
    EXPECT_EQ(foreignClicks, 0);

    // A click still queued when the menu goes is dropped with its window.
    PostMessageA(window, WM_COMMAND, menu->GetItems()->Items(0)->GetCommand(), 0);
    // Freeing the menu destroys its window, and the posted WM_COMMAND is discarded with it;
    // pumping afterwards must leave clicks at 1.
    menu.reset();
    EXPECT_FALSE(IsWindow(window));
    PumpFor(100);
    EXPECT_EQ(clicks, 1);
}

TEST(Menus, ExceptionInAnItemEventStaysInsideTheWindowProcedure) {
    TPopupMenu menu(nullptr);
    NewItem(menu.GetItems(), "Bad")->OnClick = [](TObject*) { throw Exception("menu click failed"); };
    // The expectations show that the thrown message reaches errors rather than escaping
    // SendMessageA.
    CaughtErrors errors;
    SendMessageA(menu.GetWindowHandle(), WM_COMMAND, menu.GetItems()->Items(0)->GetCommand(), 0);
    ASSERT_EQ(errors.Messages.size(), 1u);
    EXPECT_EQ(errors.Messages[0], "menu click failed");
}

TEST(Menus, OwnerDrawnItemsAnswerMenuCharWithTheirHotKeys) {
    TPopupMenu menu(nullptr);
    menu.SetOwnerDraw(true);
    NewItem(menu.GetItems(), "&Open");
    NewItem(menu.GetItems(), "-");
    NewItem(menu.GetItems(), "Save");         // automatic: S
    NewItem(menu.GetItems(), "E&xit")->SetEnabled(false);
    TMenuItem* more = NewItem(menu.GetItems(), "More");
    NewItem(more, "&Deep");
    HMENU handle = menu.GetHandle();
    HWND window = menu.GetWindowHandle();
    // The low word of wParam is the typed character and MF_POPUP is its flag; lParam is the menu
    // being searched. MAKELRESULT(index, MNC_EXECUTE) runs the item at that position; 0 leaves the
    // decision to the system.
    auto menuChar = [window](char key, HMENU in) {
        return SendMessageA(window, WM_MENUCHAR, MAKEWPARAM(key, MF_POPUP), reinterpret_cast<LPARAM>(in));
    };
    const struct {
        char Key;
        HMENU In;
        LRESULT Answer;
    } cases[] = {
        {'o', handle, MAKELRESULT(0, MNC_EXECUTE)},
        {'S', handle, MAKELRESULT(2, MNC_EXECUTE)},
        {'m', handle, MAKELRESULT(4, MNC_EXECUTE)},
        {'x', handle, 0},   // disabled: the system's answer (ignore)
        {'q', handle, 0},
        {'d', GetSubMenu(handle, 4), MAKELRESULT(0, MNC_EXECUTE)},
        {'o', GetSubMenu(handle, 4), 0},
    };
    // Matching ignores case ('o' finds &Open). Save's automatic S is at position 2, after the
    // separator. 'm' opens More at 4, and 'o' inside More finds nothing.
    for (const auto& c : cases) EXPECT_EQ(menuChar(c.Key, c.In), c.Answer) << c.Key;

    // With automatic hot keys off, Save has no S, so its key is no longer answered.
    menu.SetAutoHotkeys(maManual);
    EXPECT_EQ(menuChar('s', handle), 0);

    // A menu of another component is not answered for.
    TPopupMenu other(nullptr);
    NewItem(other.GetItems(), "&Foreign");
    // The handle belongs to another menu, so this window does not answer for its items even though
    // &Foreign matches 'f'.
    EXPECT_EQ(menuChar('f', other.GetHandle()), 0);
}
