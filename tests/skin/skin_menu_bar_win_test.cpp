// The skinned form's menu bar: it stands for the main menu in the client area with the controls
// moved down once, and unskinning gives back the native menu, the places and the size; menu
// shortcuts and Alt with an item's hot key work through the application's messages without
// displacing the program's own key filter; the bar's colours and its hot button come from the
// skin; the application's own size limits stay; a recreated form tells its listeners and stays
// skinned with its bar; items and the menu freed while skinned are forgotten; a form as the
// programs make it gets its window once complete, whichever order it sets its menu and engine in;
// the skin or an item changed while a menu is open from the bar leaves the menu closed or usable; a
// minimised form stays where it is while the skin changes; a skin without menu-bar colours shows
// the form colour beside the bar; the skin changed or the engine freed while the system menu or a
// popup menu is open, and the form freed while a menu of its bar is open, leave the program
// running; a maximised or minimised form restores to its place through a skin change. Real
// keyboard input: runs alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/gui/application.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/menus.h"
#include "classlib/gui/standard_controls.h"
#include "classlib/gui/tool_bar.h"
#include "classlib/gui/window_proc_hook.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_keys.h"
#include "skin/skin_utils_win.h"
#include "skin/program_skin_win.h"
#include "skin/skin_window_vcl_win.h"
#include "tests/skin/support/skin_test_support.h"
#include "tests/support/menu_loop_action.h"
#include "tests/support/tempdir.h"

namespace {

const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TSkinGuiEnvironment);

// The engine's form, loaded as the programs' main forms load theirs.
struct TSkinnedForm : TSkinnedMainForm {
    TSkinnedForm() : TSkinnedMainForm(20, 20, 240, 160) {}
};

LRESULT Query(HWND window) { return SendMessageA(window, WM_SKIN_QUERY, 0, 0); }

// A form with "&File" (Open Ctrl+O, Exit), "&Edit" (Copy) and "&Help" (no sub-items) and a
// button at top 10; the menu is its bar before the skin sees it.
struct TMenuForm {
    explicit TMenuForm(int ownMinWidth = 0) : Form(new TForm(nullptr)) {
        Form->GetConstraints()->SetMinWidth(ownMinWidth);
        Form->SetBounds(300, 200, 360, 240);
        Form->SetCaption("menu form");
        Menu = new TMainMenu(Form.get());
        TMenuItem* file = Item(Menu->GetItems(), "&File");
        Open = Item(file, "&Open", &OpenClicks);
        Open->SetShortCut(MakeShortCut('O', scCtrl));
        Item(file, "E&xit");
        TMenuItem* edit = Item(Menu->GetItems(), "&Edit");
        Item(edit, "&Copy", &CopyClicks);
        Item(Menu->GetItems(), "&Help", &HelpClicks);
        Button = new TButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(10, 10, 80, 24);
        Form->SetMenu(Menu);
        RECT client{};
        ::GetClientRect(Form->GetHandle(), &client);
        NativeClientHeight = client.bottom;
    }
    TMenuItem* Item(TMenuItem* parent, const char* caption, int* clicks = nullptr) {
        auto* item = new TMenuItem(Form.get());
        item->SetCaption(caption);
        if (clicks) item->OnClick = [clicks](TObject*) { ++*clicks; };
        parent->Add(item);
        return item;
    }
    HWND Show() {
        Form->Show();
        HWND h = Form->GetHandle();
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(h);
        ProcessMessagesAWhile();
        return h;
    }
    int ClientHeight() const {
        RECT client{};
        ::GetClientRect(Form->GetHandle(), &client);
        return client.bottom;
    }
    std::unique_ptr<TForm> Form;
    TMainMenu* Menu;
    TMenuItem* Open;
    TButton* Button;
    int NativeClientHeight = 0;
    int OpenClicks = 0, CopyClicks = 0, HelpClicks = 0;
};

TlumSkinWindowVCL* SkinOf(TlumSkinEngine* engine, HWND h) {
    return dynamic_cast<TlumSkinWindowVCL*>(engine->FindSkinWindow(h));
}

// Real input from a second thread while this one runs the messages (an open menu runs its own
// loop until a key or click ends it).
void RunInput(const std::vector<std::function<void()>>& steps) { PlayInput(steps, 80); }

std::function<void()> KeyStep(BYTE key, bool down) {
    return [=] { keybd_event(key, 0, down ? 0 : KEYEVENTF_KEYUP, 0); };
}

void Type(const std::vector<std::pair<BYTE, bool>>& keys) {
    std::vector<std::function<void()>> steps;
    for (const auto& key : keys) steps.push_back(KeyStep(key.first, key.second));
    RunInput(steps);
}

// A left click at a point of the window's client area.
std::vector<std::function<void()>> ClickAt(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    return {[=] {
                mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (p.x * 65536 + w - 1) / w, (p.y * 65536 + h - 1) / h, 0, 0);
                SetCursorPos(p.x, p.y);
            },
            [] { mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0); }, [] { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }};
}

COLORREF ScreenPixel(HWND window, int x, int y) {
    POINT p{x, y};
    ClientToScreen(window, &p);
    HDC dc = GetDC(nullptr);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(nullptr, dc);
    return c;
}

// A form as the programs make theirs, with a main menu: the constructor sets the stored
// properties and makes the menu and the programs' engine, in the order given.
class TProgramMenuForm : public TForm {
public:
    explicit TProgramMenuForm(bool engineFirst) : TForm(nullptr) {
        SetBounds(300, 200, 360, 240);
        SetCaption("菜单窗体");
        if (engineFirst) lumSkinEngine1 = CreateProgramSkinEngine(this);
        MainMenu1 = new TMainMenu(this);
        File = Item(MainMenu1->GetItems(), "文件(&F)");
        Open = Item(File, "打开(&O)", &OpenClicks);
        Item(File, "退出(&X)");
        TMenuItem* edit = Item(MainMenu1->GetItems(), "编辑(&E)");
        Item(edit, "复制(&C)");
        SetMenu(MainMenu1);
        if (!engineFirst) lumSkinEngine1 = CreateProgramSkinEngine(this);
        WindowMadeInConstructor = HandleAllocated();
    }
    TMenuItem* Item(TMenuItem* parent, const char* caption, int* clicks = nullptr) {
        auto* item = new TMenuItem(this);
        item->SetCaption(caption);
        if (clicks) item->OnClick = [clicks](TObject*) { ++*clicks; };
        parent->Add(item);
        return item;
    }
    HWND ShowOnTop() {
        Show();
        HWND h = GetHandle();
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(h);
        ProcessMessagesAWhile();
        return h;
    }
    TlumSkinEngine* lumSkinEngine1 = nullptr;
    TMainMenu* MainMenu1;
    TMenuItem* File;
    TMenuItem* Open;
    int OpenClicks = 0;
    bool WindowMadeInConstructor = false;
};

// A menu's popup window is on the screen.
bool MenuShown() {
    HWND popup = FindWindowA("#32768", nullptr);
    return popup && IsWindowVisible(popup);
}

bool Near(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
           std::abs(GetBValue(a) - GetBValue(b)) <= 8;
}

}  // namespace

TEST(SkinMenuBar, StandsForTheMainMenuAndUnskinningGivesEverythingBack) {
    TSkinnedForm main;
    TMenuForm f;
    // A menu tagged to keep its own look keeps its own owner-drawing through skin and unskin.
    auto* own = new TPopupMenu(f.Form.get());
    own->SetTag(9999);
    own->SetOwnerDraw(true);
    HMENU native = GetMenu(f.Form->GetHandle());
    ASSERT_NE(native, nullptr);
    HWND h = f.Show();
    ASSERT_EQ(Query(h), 1);
    // Skinned twice over: the controls move down once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, h);
        ASSERT_NE(skin, nullptr);
        TlumSkinMenuBar* bar = skin->GetMenuBar();
        const int barHeight = bar->GetHeight();
        EXPECT_EQ(GetMenu(h), nullptr);
        EXPECT_TRUE(bar->GetVisible());
        EXPECT_TRUE(IsWindowVisible(bar->GetHandle()));
        EXPECT_EQ(bar->GetTop(), 0);
        EXPECT_GT(barHeight, 10);
        EXPECT_EQ(SendMessageA(h, WM_SKIN_MENUBARHEIGHT, 0, 0), barHeight);
        ASSERT_EQ(bar->ButtonCount(), 3);
        EXPECT_EQ(bar->Buttons(0)->GetCaption(), "&File");
        EXPECT_EQ(bar->Buttons(1)->GetCaption(), "&Edit");
        EXPECT_EQ(bar->Buttons(2)->GetCaption(), "&Help");
        EXPECT_EQ(f.Button->GetTop(), 10 + barHeight);
        EXPECT_EQ(f.ClientHeight(), f.NativeClientHeight + barHeight);
        EXPECT_TRUE(f.Menu->GetOwnerDraw());
        EXPECT_TRUE(own->GetOwnerDraw());

        main.Engine->UnskinWindow(h);
        ProcessMessagesAWhile();
        EXPECT_EQ(Query(h), 0);
        EXPECT_EQ(GetMenu(h), f.Menu->GetHandle());
        EXPECT_EQ(f.Form->GetMenu(), f.Menu);
        EXPECT_EQ(f.Button->GetTop(), 10);
        EXPECT_EQ(f.ClientHeight(), f.NativeClientHeight);
        EXPECT_FALSE(f.Menu->GetOwnerDraw());
        EXPECT_TRUE(own->GetOwnerDraw());
        // The menu answers its commands through the form again.
        SendMessageA(h, WM_COMMAND, f.Open->GetCommand(), 0);
        EXPECT_EQ(f.OpenClicks, 1);
        f.OpenClicks = 0;

        main.Engine->SkinWindow(h, false);
        ProcessMessagesAWhile();
        ASSERT_EQ(Query(h), 1);
    }
}

TEST(SkinMenuBar, ShortcutsAndAltHotKeysWorkBesideTheProgramsKeyFilter) {
    TSkinnedForm main;
    // The program's own filter comes first; swallowing a key keeps it from the menu.
    for (bool swallow : {false, true}) {
        SCOPED_TRACE(swallow);
        int filterSaw = 0;
        Application->OnMessage = [&](TMsg& msg, bool& handled) {
            if (msg.message != WM_KEYDOWN || msg.wParam != 'O') return;
            ++filterSaw;
            handled = swallow;
        };
        TMenuForm f;
        HWND h = f.Show();
        ASSERT_EQ(Query(h), 1);
        ASSERT_EQ(GetMenu(h), nullptr);
        Type({{VK_CONTROL, true}, {'O', true}, {'O', false}, {VK_CONTROL, false}});
        EXPECT_EQ(filterSaw, 1);
        EXPECT_EQ(f.OpenClicks, swallow ? 0 : 1);
        // Alt+E opens "&Edit" below its button; C picks "&Copy" from the owner-drawn items.
        Type({{VK_MENU, true}, {'E', true}, {'E', false}, {VK_MENU, false}, {'C', true}, {'C', false}});
        EXPECT_EQ(f.CopyClicks, 1);
        Application->OnMessage = nullptr;
    }
}

TEST(SkinMenuBar, ClickedButtonOpensItsMenuOrClicksAnItemWithoutOne) {
    TSkinnedForm main;
    TMenuForm f;
    HWND h = f.Show();
    ASSERT_EQ(Query(h), 1);
    TlumSkinMenuBar* bar = SkinOf(main.Engine, h)->GetMenuBar();
    HWND barWindow = bar->GetHandle();
    auto centre = [&](int index) {
        const TRect r = bar->Buttons(index)->GetBoundsRect();
        return ClickAt(barWindow, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    };
    // "&File": its menu opens below the button; O picks "&Open".
    std::vector<std::function<void()>> steps = centre(0);
    steps.push_back(KeyStep('O', true));
    steps.push_back(KeyStep('O', false));
    RunInput(steps);
    EXPECT_EQ(f.OpenClicks, 1);
    // "&Help" has no menu: the click is the item's.
    RunInput(centre(2));
    EXPECT_EQ(f.HelpClicks, 1);
    EXPECT_EQ(f.OpenClicks, 1);
}

// Alt with the hot key of an item without sub-items only marks its button: Enter then clicks
// it, once, and the keys go back where they were. A press exactly at such a button's top-left
// point is the bar's own keyboard click and clicks nothing.
TEST(SkinMenuBar, AltHotKeyMarksAnItemWithoutSubItemsAndEnterClicksIt) {
    TSkinnedForm main;
    TMenuForm f;
    HWND h = f.Show();
    ASSERT_EQ(Query(h), 1);
    f.Button->SetFocus();
    HWND focus = f.Button->GetHandle();
    ASSERT_EQ(GetFocus(), focus);
    TlumSkinMenuBar* bar = SkinOf(main.Engine, h)->GetMenuBar();
    MoveTo(POINT{1000, 760});   // no button hot under the mouse, and the bar told so
    Pump(400);
    Type({{VK_MENU, true}, {'H', true}, {'H', false}, {VK_MENU, false}});
    EXPECT_EQ(f.HelpClicks, 0);
    EXPECT_EQ(bar->HotButton(), bar->Buttons(2));
    Type({{VK_RETURN, true}, {VK_RETURN, false}});
    EXPECT_EQ(f.HelpClicks, 1);
    EXPECT_EQ(GetFocus(), focus);

    const TRect r = bar->Buttons(2)->GetBoundsRect();
    RunInput(ClickAt(bar->GetHandle(), r.Left, r.Top));
    EXPECT_EQ(f.HelpClicks, 1);
    RunInput(ClickAt(bar->GetHandle(), r.Left + 2, r.Top + 2));
    EXPECT_EQ(f.HelpClicks, 2);
}

// A real click at a button's top-left point is no keyboard click: it leaves the focus and the
// keys with the form's control, and a button with sub-items still opens its menu.
TEST(SkinMenuBar, RealClickAtAButtonsCornerLeavesTheKeysWithTheForm) {
    TSkinnedForm main;
    TMenuForm f;
    auto* edit = new TEdit(f.Form.get());
    edit->SetParent(f.Form.get());
    edit->SetBounds(10, 60, 120, 24);
    HWND h = f.Show();
    ASSERT_EQ(Query(h), 1);
    edit->SetFocus();
    ASSERT_EQ(GetFocus(), edit->GetHandle());
    TlumSkinMenuBar* bar = SkinOf(main.Engine, h)->GetMenuBar();
    const TRect help = bar->Buttons(2)->GetBoundsRect();
    RunInput(ClickAt(bar->GetHandle(), help.Left, help.Top));
    EXPECT_EQ(f.HelpClicks, 0);
    EXPECT_EQ(GetFocus(), edit->GetHandle());
    Type({{'K', true}, {'K', false}});
    EXPECT_EQ(edit->GetText(), "k");

    const TRect file = bar->Buttons(0)->GetBoundsRect();
    std::vector<std::function<void()>> steps = ClickAt(bar->GetHandle(), file.Left, file.Top);
    steps.push_back(KeyStep('O', true));
    steps.push_back(KeyStep('O', false));
    RunInput(steps);
    EXPECT_EQ(f.OpenClicks, 1);
    EXPECT_EQ(edit->GetText(), "k");
}

TEST(SkinMenuBar, ColoursAndHotButtonComeFromTheSkin) {
    TSkinnedForm main;
    TMenuForm f;
    HWND h = f.Show();
    ASSERT_EQ(Query(h), 1);
    TlumSkinMenuBar* bar = SkinOf(main.Engine, h)->GetMenuBar();
    TlumSkinEngine* e = main.Engine;
    EXPECT_EQ(bar->GetColor(), e->GetSkinColor(SKIN2_MENUBARSTARTCOLOR));
    HWND barWindow = bar->GetHandle();
    RedrawWindow(barWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    ProcessMessagesAWhile();
    // The empty end of the bar: the skin's picture stretched, else its start colour on top.
    const int x = bar->GetWidth() - 3;
    TBitmap* picture = e->GetSkinBitmap(SKIN2_MENUBAR);
    COLORREF expected = static_cast<COLORREF>(e->GetSkinColor(SKIN2_MENUBARSTARTCOLOR));
    if (picture && !picture->Empty())
        expected = GetPixel(picture->GetCanvas()->GetHandle(), picture->GetWidth() - 1, 0);
    EXPECT_PRED2(Near, ScreenPixel(barWindow, x, 0), expected);

    // A hot button: Tag 888, the selected fill inside and its border around; the other 0.
    SendMessageA(barWindow, TB_SETHOTITEM, 0, 0);
    RedrawWindow(barWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ProcessMessagesAWhile();
    TToolButton* hot = bar->Buttons(0);
    EXPECT_EQ(hot->GetTag(), TlumSkinMenuBar::kHotTag);
    EXPECT_EQ(bar->Buttons(1)->GetTag(), 0);
    EXPECT_EQ(bar->Buttons(2)->GetTag(), 0);
    EXPECT_EQ(bar->HotButton(), hot);
    const TRect r = hot->GetBoundsRect();
    EXPECT_PRED2(Near, ScreenPixel(barWindow, r.Left + 2, r.Top + 2),
                 static_cast<COLORREF>(e->GetSkinColor(SKIN2_TOPSELECTEDMENUCOLOR)));
    EXPECT_PRED2(Near, ScreenPixel(barWindow, r.Left, r.Top + r.Height() / 2),
                 static_cast<COLORREF>(e->GetSkinColor(SKIN2_TOPSELECTEDMENUBORDERCOLOR)));
    SendMessageA(barWindow, TB_SETHOTITEM, static_cast<WPARAM>(-1), 0);
    RedrawWindow(barWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ProcessMessagesAWhile();
    EXPECT_EQ(hot->GetTag(), 0);
}

// Each bar button is as wide as its own caption in the menu font. Seen hot under the real
// cursor, a short and a long caption each stand in a frame their own width (plus the same
// margin), not in the widest caption's.
TEST(SkinMenuBar, ButtonsAreAsWideAsTheirCaptions) {
    TSkinnedForm main;
    TMenuForm f;
    f.Item(f.Menu->GetItems(), "&Arrange every window");
    HWND h = f.Show();
    // Skinned again after the skin was taken off: the new bar's buttons size themselves too.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round ? "reskinned" : "first skinned");
        if (round) {
            main.Engine->UnskinWindow(h);
            ProcessMessagesAWhile();
            main.Engine->SkinWindow(h, false);
            ProcessMessagesAWhile();
        }
        ASSERT_EQ(Query(h), 1);
        TlumSkinMenuBar* bar = SkinOf(main.Engine, h)->GetMenuBar();
        ASSERT_EQ(bar->ButtonCount(), 4);
        HWND barWindow = bar->GetHandle();
        const COLORREF frame = static_cast<COLORREF>(ColorToRGB(main.Engine->GetSkinColor(SKIN2_TOPSELECTEDMENUBORDERCOLOR)));
        ASSERT_FALSE(Near(frame, static_cast<COLORREF>(ColorToRGB(main.Engine->GetSkinColor(SKIN2_TOPSELECTEDMENUCOLOR)))));
        TFont menuFont;
        SetMenuFont(&menuFont);
        struct {
            int Index;
            const char* Shown;   // the caption as drawn, without its hot-key mark
            int Text = 0, Width = 0;
        } cases[] = {{0, "File"}, {3, "Arrange every window"}};
        for (auto& c : cases) {
            SCOPED_TRACE(c.Shown);
            HDC dc = GetDC(barWindow);
            HGDIOBJ old = SelectObject(dc, menuFont.GetHandle());
            SIZE size{};
            GetTextExtentPoint32A(dc, c.Shown, static_cast<int>(strlen(c.Shown)), &size);
            SelectObject(dc, old);
            ReleaseDC(barWindow, dc);
            c.Text = size.cx;
            const TRect r = bar->Buttons(c.Index)->GetBoundsRect();
            MoveTo(ScreenPoint(barWindow, r.Left + r.Width() / 2, r.Top + r.Height() / 2));
            Pump(200);
            ASSERT_EQ(bar->HotButton(), bar->Buttons(c.Index));
            // The hot frame's left and right edge along the bar's middle row.
            int left = -1, right = -1;
            for (int x = 0; x < bar->GetWidth(); ++x)
                if (Near(ScreenPixel(barWindow, x, r.Top + r.Height() / 2), frame)) {
                    if (left < 0) left = x;
                    right = x;
                }
            ASSERT_GE(left, 0) << "no hot frame shown";
            c.Width = right - left + 1;
            EXPECT_EQ(c.Width, r.Width());
            EXPECT_GE(c.Width, c.Text);
            EXPECT_LT(c.Width - c.Text, 24) << "a short caption in a wide gap";
        }
        EXPECT_EQ(cases[1].Width - cases[0].Width, cases[1].Text - cases[0].Text);
        MoveTo(POINT{1000, 760});
        Pump(200);
    }
}

TEST(SkinMenuBar, SizeLimitsCountTheBarAndLeaveTheApplicationsOwn) {
    TSkinnedForm main;
    for (int ownMinWidth : {0, 500}) {
        SCOPED_TRACE(ownMinWidth);
        TMenuForm f(ownMinWidth);
        HWND h = f.Show();
        ASSERT_EQ(Query(h), 1);
        TSizeConstraints* c = f.Form->GetConstraints();
        const int barHeight = SkinOf(main.Engine, h)->GetMenuBarHeight();
        EXPECT_EQ(c->GetMinHeight(), barHeight + main.Engine->Metrics().CaptionHeight + 6);
        EXPECT_EQ(c->GetMinWidth(), ownMinWidth ? ownMinWidth : main.Engine->Metrics().MinFormWidth);
        main.Engine->UnskinWindow(h);
        EXPECT_EQ(c->GetMinHeight(), 0);
        EXPECT_EQ(c->GetMinWidth(), ownMinWidth);
    }
}

TEST(SkinMenuBar, RecreatedFormTellsItsListenersAndKeepsItsBar) {
    TSkinnedForm main;
    TMenuForm f;
    HWND old = f.Show();
    ASSERT_EQ(Query(old), 1);
    HWND seen = nullptr;
    int told = 0;
    TWindowProcHook listener(f.Form.get(), [&](TMessage& m) {
        if (m.Msg == CM_RECREATEWND) {
            ++told;
            seen = f.Form->GetHandleIfAllocated();
        }
        listener.Previous(m);
    });
    f.Form->SetBorderStyle(bsSingle);   // a new window for the same form
    ProcessMessagesAWhile();
    HWND h = f.Form->GetHandle();
    EXPECT_EQ(told, 1);
    EXPECT_EQ(seen, h);
    EXPECT_EQ(Query(h), 1);
    EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_SYSMENU, 0);
    EXPECT_EQ(GetMenu(h), nullptr);
    TlumSkinMenuBar* bar = SkinOf(main.Engine, h)->GetMenuBar();
    EXPECT_TRUE(IsWindowVisible(bar->GetHandle()));
    EXPECT_EQ(f.Button->GetTop(), 10 + bar->GetHeight());
}

TEST(SkinMenuBar, ItemsAndMenuFreedWhileSkinnedAreForgotten) {
    TSkinnedForm main;
    TMenuForm f;
    HWND h = f.Show();
    ASSERT_EQ(Query(h), 1);
    TlumSkinWindowVCL* skin = SkinOf(main.Engine, h);
    TlumSkinMenuBar* bar = skin->GetMenuBar();
    ASSERT_EQ(bar->ButtonCount(), 3);
    delete f.Menu->GetItems()->Items(1);   // "&Edit"
    EXPECT_EQ(bar->Buttons(1)->GetMenuItem(), nullptr);
    EXPECT_FALSE(bar->Buttons(1)->GetVisible());
    SendMessageA(bar->GetHandle(), TB_SETHOTITEM, 1, 0);
    SendMessageA(bar->GetHandle(), CM_DIALOGCHAR, 'E', 1 << 29);   // nothing left to open
    ProcessMessagesAWhile();
    delete f.Menu;
    EXPECT_EQ(skin->GetSavedMenu(), nullptr);
    EXPECT_FALSE(bar->GetVisible());
    main.Engine->UnskinWindow(h);
    EXPECT_EQ(GetMenu(h), nullptr);
    EXPECT_EQ(f.Button->GetTop(), 10);
}

// Where the native frame is wider than the skin's side borders (the slate skin's are 3 pixels),
// the strip beside the menu bar shows the bar's band, the form colour below it; with a tool bar
// right under the menu, a grey and a white line follow the band.
TEST(SkinMenuBar, FrameBesideTheBarShowsItsBand) {
    TSkinnedForm main;
    const std::string slate = ReadWholeFile(SKIN_SLATE_FILE);
    main.Engine->ReadSkinData(std::vector<uint8_t>(slate.begin(), slate.end()));
    TlumSkinEngine* e = main.Engine;
    const TSkinMetrics& m = e->Metrics();
    ASSERT_LT(m.LeftBorder, 4);
    ASSERT_LT(m.RightBorder, 4);
    const COLORREF form = static_cast<COLORREF>(ColorToRGB(e->GetFormColor()));
    const COLORREF start = static_cast<COLORREF>(ColorToRGB(e->GetSkinColor(SKIN2_MENUBARSTARTCOLOR)));
    ASSERT_NE(start, form);
    for (bool toolBar : {false, true}) {
        SCOPED_TRACE(toolBar ? "tool bar under the menu" : "menu only");
        TMenuForm f;
        if (toolBar) {
            auto* bar = new TToolBar(f.Form.get());
            bar->SetParent(f.Form.get());
        }
        HWND h = f.Show();
        ASSERT_EQ(Query(h), 1);
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, h);
        TlumSkinMenuBar* menuBar = skin->GetMenuBar();
        ASSERT_EQ(skin->HasToolBarUnderMenu(), toolBar);
        RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        ProcessMessagesAWhile();
        RECT box{};
        GetWindowRect(h, &box);
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        const int bandTop = origin.y - box.top, barHeight = menuBar->GetHeight();
        auto framePixel = [&](int x, int y) {
            HDC dc = GetDC(nullptr);
            const COLORREF c = GetPixel(dc, box.left + x, box.top + y);
            ReleaseDC(nullptr, dc);
            return c;
        };
        const int width = box.right - box.left;
        for (int x : {m.LeftBorder, width - 4}) {
            SCOPED_TRACE(x);
            // The band as the bar itself shows it at its right end.
            for (int row : {1, barHeight / 2, barHeight - 2})
                EXPECT_PRED2(Near, framePixel(x, bandTop + row), ScreenPixel(menuBar->GetHandle(), menuBar->GetWidth() - 2, row))
                    << row;
            if (toolBar) {
                EXPECT_EQ(framePixel(x, bandTop + barHeight), RGB(0x80, 0x80, 0x80));
                EXPECT_EQ(framePixel(x, bandTop + barHeight + 1), RGB(0xFF, 0xFF, 0xFF));
            }
            EXPECT_EQ(framePixel(x, bandTop + barHeight + 10), form);
        }
    }
}

namespace {

// A change to a form's skin while the form lives.
struct Change {
    const char* name;
    std::function<void(TProgramMenuForm&)> apply;
};

// The skin read again (these bytes), turned off, or its engine freed.
std::vector<Change> SkinChanges(const std::vector<uint8_t>& skin) {
    return {
        {"the skin read again", [&skin](TProgramMenuForm& f) { f.lumSkinEngine1->ReadSkinData(skin); }},
        {"the skin turned off", [](TProgramMenuForm& f) { f.lumSkinEngine1->SetActive(false); }},
        {"the engine freed", [](TProgramMenuForm& f) {
             delete f.lumSkinEngine1;
             f.lumSkinEngine1 = nullptr;
         }},
    };
}

}  // namespace

// The skin changed, or an item's caption, while 文件 is open from the bar: the program lives,
// and the menu is either closed or still answers its keys.
TEST(SkinMenuBar, SkinOrItemChangedWhileAMenuIsOpenLeavesTheMenuClosedOrUsable) {
    const std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
    const std::vector<uint8_t> skin(bytes.begin(), bytes.end());
    std::vector<Change> changes = SkinChanges(skin);
    changes.push_back({"an item's caption changed", [](TProgramMenuForm& f) { f.Open->SetCaption("打开文件(&O)"); }});
    changes.push_back({"the open item's caption changed", [](TProgramMenuForm& f) { f.File->SetCaption("档案(&F)"); }});
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        TProgramMenuForm f(false);
        HWND h = f.ShowOnTop();
        ASSERT_EQ(Query(h), 1);
        TlumSkinMenuBar* bar = SkinOf(f.lumSkinEngine1, h)->GetMenuBar();
        const TRect r = bar->Buttons(0)->GetBoundsRect();
        bool openBefore = false;
        std::atomic<bool> openAfter{false};
        MenuLoopAction change([&] {
            openBefore = MenuShown();
            c.apply(f);
        }, 400);
        std::vector<std::function<void()>> steps = ClickAt(bar->GetHandle(), r.Left + r.Width() / 2, r.Top + r.Height() / 2);
        steps.push_back([&] {
            Sleep(600);
            openAfter = MenuShown();
        });
        steps.push_back(KeyStep('O', true));
        steps.push_back(KeyStep('O', false));
        RunInput(steps);
        EXPECT_TRUE(openBefore) << "the menu was open when the change came";
        EXPECT_EQ(f.OpenClicks, openAfter ? 1 : 0);
        RunInput({KeyStep(VK_ESCAPE, true), KeyStep(VK_ESCAPE, false)});
        EXPECT_FALSE(MenuShown());
        if (f.lumSkinEngine1) f.lumSkinEngine1->SetActive(true);
    }
}

// However the constructor orders the menu and the engine, the window is made once the form is
// complete, and the skinned bar shows the menu's items in place of the native menu.
TEST(SkinMenuBar, AFormMakesItsWindowOnceCompleteWithMenuAndEngineInEitherOrder) {
    for (bool engineFirst : {true, false}) {
        SCOPED_TRACE(engineFirst ? "engine, then menu" : "menu, then engine");
        std::unique_ptr<TProgramMenuForm> f;
        ASSERT_NO_THROW(f = std::make_unique<TProgramMenuForm>(engineFirst));
        EXPECT_FALSE(f->WindowMadeInConstructor);
        HWND h = f->ShowOnTop();
        ASSERT_EQ(Query(h), 1);
        EXPECT_EQ(GetMenu(h), nullptr);
        TlumSkinWindowVCL* skin = SkinOf(f->lumSkinEngine1, h);
        EXPECT_EQ(skin->GetSavedMenu(), f->MainMenu1);
        TlumSkinMenuBar* bar = skin->GetMenuBar();
        ASSERT_TRUE(IsWindowVisible(bar->GetHandle()));
        ASSERT_EQ(bar->ButtonCount(), 2);
        EXPECT_EQ(bar->Buttons(0)->GetCaption(), "文件(&F)");
        EXPECT_EQ(bar->Buttons(1)->GetCaption(), "编辑(&E)");
        // The bar's text on the screen: the top-menu font colour in the first button.
        const TRect r = bar->Buttons(0)->GetBoundsRect();
        const COLORREF text = static_cast<COLORREF>(ColorToRGB(f->lumSkinEngine1->GetSkinColor(SKIN2_TOPMENUFONTCOLOR)));
        int textPixels = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x) textPixels += Near(ScreenPixel(bar->GetHandle(), x, y), text);
        EXPECT_GT(textPixels, 10);
    }
}

namespace {

SIZE ClientSize(HWND h) {
    RECT r{};
    ::GetClientRect(h, &r);
    return SIZE{r.right, r.bottom};
}

bool SameSize(SIZE a, SIZE b) { return a.cx == b.cx && a.cy == b.cy; }

// A change of the skin's state: skinned or not before and after.
struct Way {
    const char* name;
    bool skinnedBefore;
    std::function<void(TlumSkinEngine*)> change;
    bool skinnedAfter;
};

// The skin read again (these bytes), turned on, turned off.
std::vector<Way> SkinStateChanges(const std::vector<uint8_t>& skin) {
    return {
        {"the skin read again", true, [&skin](TlumSkinEngine* e) { e->ReadSkinData(skin); }, true},
        {"the skin turned on", false, [](TlumSkinEngine* e) { e->SetActive(true); }, true},
        {"the skin turned off", true, [](TlumSkinEngine* e) { e->SetActive(false); }, false},
    };
}

}  // namespace

// Reskinning, or turning the skin on or off, while the form is minimised leaves it minimised
// where it is; restored, it has the client size of its state.
TEST(SkinMenuBar, MinimisedFormStaysWhereItIsWhileTheSkinChanges) {
    const std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
    const std::vector<uint8_t> skin(bytes.begin(), bytes.end());
    const std::vector<Way> ways = SkinStateChanges(skin);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TProgramMenuForm f(false);
        HWND h = f.ShowOnTop();
        TlumSkinEngine* e = f.lumSkinEngine1;
        ASSERT_EQ(Query(h), 1);
        const SIZE skinned = ClientSize(h);
        e->SetActive(false);
        ProcessMessagesAWhile();
        const SIZE native = ClientSize(h);
        ASSERT_FALSE(SameSize(skinned, native));
        e->SetActive(way.skinnedBefore);
        ProcessMessagesAWhile();
        ShowWindow(h, SW_MINIMIZE);
        ProcessMessagesAWhile();
        ASSERT_TRUE(IsIconic(h));
        RECT iconic{};
        GetWindowRect(h, &iconic);
        way.change(e);
        ProcessMessagesAWhile();
        RECT after{};
        GetWindowRect(h, &after);
        EXPECT_TRUE(IsIconic(h));
        EXPECT_TRUE(EqualRect(&after, &iconic)) << after.left << "," << after.top << " " << after.right - after.left
                                                << "x" << after.bottom - after.top;
        ShowWindow(h, SW_RESTORE);
        ProcessMessagesAWhile();
        const SIZE expected = way.skinnedAfter ? skinned : native;
        const SIZE restored = ClientSize(h);
        EXPECT_TRUE(SameSize(restored, expected)) << restored.cx << "x" << restored.cy << " for " << expected.cx << "x"
                                                  << expected.cy;
    }
}

// A skin that names no menu-bar picture or colours, its side borders narrower than the native
// frame's: the bar and the strips of frame beside it show the form colour, not black.
TEST(SkinMenuBar, SkinWithoutMenuBarColoursShowsTheFormColourBesideTheBar) {
    TProgramMenuForm f(false);
    HWND h = f.ShowOnTop();
    TlumSkinEngine* e = f.lumSkinEngine1;
    const std::string bytes = ReadWholeFile(std::string(SKIN_FIXTURE_DIR) + "/slate_no_menu_bar.lsk");
    e->ReadSkinData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(e->GetSkinColor(SKIN2_MENUBARSTARTCOLOR), -1);
    ASSERT_EQ(e->GetSkinBitmap(SKIN2_MENUBAR), nullptr);
    const TSkinMetrics& m = e->Metrics();
    ASSERT_LT(m.LeftBorder, 4);
    ASSERT_LT(m.RightBorder, 4);
    SetCursorPos(1000, 760);
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ProcessMessagesAWhile();
    TlumSkinMenuBar* bar = SkinOf(e, h)->GetMenuBar();
    ASSERT_TRUE(IsWindowVisible(bar->GetHandle()));
    const COLORREF form = static_cast<COLORREF>(ColorToRGB(e->GetFormColor()));
    EXPECT_EQ(ScreenPixel(bar->GetHandle(), bar->GetWidth() - 2, bar->GetHeight() / 2), form) << "the bar's empty end";
    RECT box{};
    GetWindowRect(h, &box);
    POINT origin{0, 0};
    ClientToScreen(h, &origin);
    const int bandTop = origin.y - box.top, width = box.right - box.left;
    HDC dc = GetDC(nullptr);
    for (int x : {static_cast<int>(m.LeftBorder), width - 4}) {
        int other = 0;
        for (int row = 0; row < bar->GetHeight(); ++row) other += GetPixel(dc, box.left + x, box.top + bandTop + row) != form;
        EXPECT_EQ(other, 0) << "rows beside the bar not in the form colour, column " << x;
    }
    ReleaseDC(nullptr, dc);
}

namespace {

// Runs once from a timer of the thread's message loop (a menu loop's too).
struct TimerOnce {
    static std::function<void()>& Action() {
        static std::function<void()> action;
        return action;
    }
    static void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        std::function<void()> action = std::move(Action());
        Action() = nullptr;
        if (action) action();
    }
};

}  // namespace

// The skin changed, or the engine freed, while the skinned system menu (a real right click on the
// caption) or a popup menu of the form is open: the program lives, and the menu is closed or
// still answers its keys.
TEST(SkinMenuBar, SkinChangedWhileTheSystemMenuOrAPopupMenuIsOpen) {
    const std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
    const std::vector<uint8_t> skin(bytes.begin(), bytes.end());
    const std::vector<Change> changes = SkinChanges(skin);
    for (bool systemMenu : {false, true}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(systemMenu ? "system menu, " : "popup menu, ") + c.name);
            TProgramMenuForm f(false);
            auto* popup = new TPopupMenu(&f);
            int clicks = 0;
            f.Item(popup->GetItems(), "甲(&A)", &clicks);
            f.Item(popup->GetItems(), "乙(&B)");
            HWND h = f.ShowOnTop();
            ASSERT_EQ(Query(h), 1);
            f.lumSkinEngine1->SetActive(false);
            f.lumSkinEngine1->SetActive(true);
            ASSERT_TRUE(popup->GetOwnerDraw());
            RECT box{};
            GetWindowRect(h, &box);
            const POINT caption{(box.left + box.right) / 2, box.top + f.lumSkinEngine1->Metrics().CaptionHeight / 2};
            bool openBefore = false;
            std::atomic<bool> openAfter{false};
            MenuLoopAction change([&] {
                openBefore = MenuShown();
                c.apply(f);
            }, 400);
            std::vector<std::function<void()>> steps;
            if (systemMenu) {
                const int w = GetSystemMetrics(SM_CXSCREEN), hh = GetSystemMetrics(SM_CYSCREEN);
                steps = {[=] {
                             mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (caption.x * 65536 + w - 1) / w,
                                         (caption.y * 65536 + hh - 1) / hh, 0, 0);
                             SetCursorPos(caption.x, caption.y);
                         },
                         [] { mouse_event(MOUSEEVENTF_RIGHTDOWN, 0, 0, 0, 0); },
                         [] { mouse_event(MOUSEEVENTF_RIGHTUP, 0, 0, 0, 0); }};
            } else {
                TimerOnce::Action() = [&] { popup->Popup(caption.x, caption.y + 40); };
                SetTimer(nullptr, 0, 50, TimerOnce::Fire);
                steps = {[] {}};
            }
            steps.push_back([&] {
                Sleep(700);
                openAfter = MenuShown();
            });
            if (!systemMenu) {
                steps.push_back(KeyStep('A', true));
                steps.push_back(KeyStep('A', false));
            } else {
                // Still open, its "&Close" closes the form; then Escape ends what may be left.
                steps.push_back(KeyStep('C', true));
                steps.push_back(KeyStep('C', false));
                for (int i = 0; i < 2; ++i) {
                    steps.push_back(KeyStep(VK_ESCAPE, true));
                    steps.push_back(KeyStep(VK_ESCAPE, false));
                }
            }
            RunInput(steps);
            EXPECT_TRUE(openBefore) << "the menu was open when the change came";
            Pump(100);
            if (systemMenu) {
                EXPECT_EQ(IsWindowVisible(h) != FALSE, !openAfter) << "open, its Close closes the form";
            } else {
                EXPECT_EQ(clicks, openAfter ? 1 : 0);
            }
            RunInput({KeyStep(VK_ESCAPE, true), KeyStep(VK_ESCAPE, false)});
            EXPECT_FALSE(MenuShown());
            MoveTo(POINT{1000, 760});
        }
    }
}

// The form (its menu with it) freed while 文件 is open from its skinned bar: the program lives
// and the menu goes.
TEST(SkinMenuBar, FormFreedWhileAMenuOfItsBarIsOpen) {
    auto f = std::make_unique<TProgramMenuForm>(false);
    HWND h = f->ShowOnTop();
    ASSERT_EQ(Query(h), 1);
    TlumSkinMenuBar* bar = SkinOf(f->lumSkinEngine1, h)->GetMenuBar();
    const TRect r = bar->Buttons(0)->GetBoundsRect();
    bool openBefore = false;
    MenuLoopAction change([&] {
        openBefore = MenuShown();
        f.reset();
    }, 400);
    std::vector<std::function<void()>> steps = ClickAt(bar->GetHandle(), r.Left + r.Width() / 2, r.Top + r.Height() / 2);
    steps.push_back([] { Sleep(600); });
    RunInput(steps);
    EXPECT_TRUE(openBefore);
    EXPECT_FALSE(f);
    RunInput({KeyStep(VK_ESCAPE, true), KeyStep(VK_ESCAPE, false)});
    EXPECT_FALSE(MenuShown());
    Pump(200);
}

// Reskinning, or turning the skin on or off, while the form is maximised or minimised leaves it
// so; restored, it is where it was before, with the client size of its state.
TEST(SkinMenuBar, MaximisedOrMinimisedFormRestoresToItsPlaceAfterASkinChange) {
    const std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
    const std::vector<uint8_t> skin(bytes.begin(), bytes.end());
    const std::vector<Way> ways = SkinStateChanges(skin);
    for (int state : {SW_MAXIMIZE, SW_MINIMIZE}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(state == SW_MAXIMIZE ? "maximised, " : "minimised, ") + way.name);
            TProgramMenuForm f(false);
            HWND h = f.ShowOnTop();
            TlumSkinEngine* e = f.lumSkinEngine1;
            const SIZE skinned = ClientSize(h);
            e->SetActive(false);
            ProcessMessagesAWhile();
            const SIZE native = ClientSize(h);
            e->SetActive(way.skinnedBefore);
            ProcessMessagesAWhile();
            RECT normal{};
            GetWindowRect(h, &normal);
            ShowWindow(h, state);
            ProcessMessagesAWhile();
            RECT before{};
            GetWindowRect(h, &before);
            way.change(e);
            ProcessMessagesAWhile();
            EXPECT_EQ(state == SW_MAXIMIZE ? IsZoomed(h) : IsIconic(h), TRUE);
            ShowWindow(h, SW_RESTORE);
            ProcessMessagesAWhile();
            RECT restored{};
            GetWindowRect(h, &restored);
            EXPECT_EQ(restored.left, normal.left);
            EXPECT_EQ(restored.top, normal.top);
            const SIZE expected = way.skinnedAfter ? skinned : native;
            const SIZE now = ClientSize(h);
            EXPECT_TRUE(SameSize(now, expected)) << now.cx << "x" << now.cy << " for " << expected.cx << "x" << expected.cy;
            EXPECT_EQ(f.GetClientWidth(), now.cx);
            EXPECT_EQ(f.GetClientHeight(), now.cy);
        }
    }
}
