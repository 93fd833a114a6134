// Skins of our own forms: a disabled-tag form stays native however it is shown; the caption
// buttons driven by the real mouse (the pressed picture from the press, act on release over the
// pressed button, nothing after a drag off it, caption and icon double-clicks); the buttons each border style shows; size
// limits given back as found; a zoomed form covering the work area; and the form's WindowProc
// chain intact whichever of skin, another hook and form goes first.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "classlib/gui/application.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/standard_controls.h"
#include "classlib/gui/window_proc_hook.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_window_vcl_win.h"
#include "tests/skin/support/skin_test_support.h"
#include "tests/support/tempdir.h"

namespace {

const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TSkinGuiEnvironment);

// The engine's form, loaded as the programs' main forms load theirs.
struct TSkinnedForm : TSkinnedMainForm {
    TSkinnedForm() : TSkinnedMainForm(20, 20, 240, 160) {}
};

LRESULT Query(HWND window) { return SendMessageA(window, WM_SKIN_QUERY, 0, 0); }

// A form shown after the engine exists, on top, where the mouse can reach it.
std::unique_ptr<TForm> ShownForm(TFormBorderStyle style = bsSizeable,
                                 TBorderIcons icons = biSystemMenu | biMinimize | biMaximize, intptr_t tag = 0) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBorderStyle(style);
    form->SetBorderIcons(icons);
    form->SetTag(tag);
    form->SetBounds(300, 200, 360, 240);
    form->SetCaption("skinned form");
    form->Show();
    SetWindowPos(form->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ProcessMessagesAWhile();
    return form;
}

TlumSkinWindowVCL* SkinOf(TlumSkinEngine* engine, TForm* form) {
    auto* skin = dynamic_cast<TlumSkinWindowVCL*>(engine->FindSkinWindow(form->GetHandle()));
    if (skin) skin->PaintFrame();   // places the buttons
    return skin;
}

// Real mouse input from a second thread while this one runs the window's messages (a press on
// the caption enters the system's move loop, which waits for the release).
class TMouse {
public:
    explicit TMouse(HWND window) {
        GetWindowRect(window, &FBox);
    }
    void MoveTo(int x, int y) {
        FSteps.push_back([this, x, y] {
            const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
            const int sx = FBox.left + x, sy = FBox.top + y;
            mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (sx * 65536 + w - 1) / w, (sy * 65536 + h - 1) / h, 0, 0);
            SetCursorPos(sx, sy);
        });
    }
    void Down() { FSteps.push_back([] { mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0); }); }
    void Up() { FSteps.push_back([] { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }); }
    void Click() { Down(), Up(); }
    void Run() { PlayInput(FSteps, 60); }

private:
    RECT FBox{};
    std::vector<std::function<void()>> FSteps;
};

TPoint Centre(const TRect& r) { return TPoint(r.Left + r.Width() / 2, r.Top + r.Height() / 2); }

}  // namespace

// The 9999 tag is the only difference from the plain form shown next, so the two Query results
// show that the tag alone keeps the first form native.
TEST(SkinWindowVCL, DisabledTagFormShownAfterTheEngineStaysNative) {
    TSkinnedForm main;
    auto disabled = ShownForm(bsSizeable, biSystemMenu | biMinimize | biMaximize, 9999);
    auto plain = ShownForm();
    // Both forms are shown before this, so the disabled one is activated a second time to check
    // that the engine does not skin it on a later activation either.
    SetActiveWindow(disabled->GetHandle());   // activation again: the hook asks once more
    ProcessMessagesAWhile();
    EXPECT_EQ(Query(disabled->GetHandle()), 0);
    // A skinned form loses WS_SYSMENU, as the recreate test expects, so a form that still has it
    // has kept its native frame.
    EXPECT_NE(GetWindowLongA(disabled->GetHandle(), GWL_STYLE) & WS_SYSMENU, 0);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn returns ERROR when a window has no region, so this checks that the engine never
    // gave the disabled form a skin shape.
    EXPECT_EQ(GetWindowRgn(disabled->GetHandle(), region), ERROR);
    DeleteObject(region);
    EXPECT_EQ(Query(plain->GetHandle()), 1);
}

TEST(SkinWindowVCL, CaptionButtonsFollowTheRealMouse) {
    TSkinnedForm main;
    // The caption height lets the tests aim at the middle of the skinned caption, away from the
    // buttons.
    const int captionHeight = main.Engine->Metrics().CaptionHeight;
    using TCheck = std::function<void(HWND window, const RECT& before)>;
    struct Case {
        const char* name;
        std::function<void(TMouse&, TlumSkinWindowVCL*, int width)> input;
        TCheck check;
    };
    // ButtonRect values are relative to the window, just like TMouse offsets, so a rectangle's
    // centre can be passed straight to MoveTo.
    auto at = [](TMouse& mouse, const TPoint& p) { mouse.MoveTo(p.X, p.Y); };
    const Case cases[] = {
        {"minimise", [&](TMouse& m, TlumSkinWindowVCL* s, int) { at(m, Centre(s->ButtonRect(s->hbMinimize))), m.Click(); },
         [](HWND h, const RECT&) { EXPECT_TRUE(IsIconic(h)); }},
        {"maximise",
         [&](TMouse& m, TlumSkinWindowVCL* s, int) { at(m, Centre(s->ButtonRect(s->hbMaxRestore))), m.Click(); },
         [](HWND h, const RECT&) { EXPECT_TRUE(IsZoomed(h)); }},
        {"close", [&](TMouse& m, TlumSkinWindowVCL* s, int) { at(m, Centre(s->ButtonRect(s->hbClose))), m.Click(); },
         [](HWND h, const RECT&) { EXPECT_FALSE(IsWindowVisible(h)); }},
        {"press on close, drag off, release",
         [&](TMouse& m, TlumSkinWindowVCL* s, int width) {
             // The press lands on the close button, but the release happens at mid-caption. The
             // check then expects the form to stay visible, neither iconic nor zoomed, and in the
             // same place, so the press must not close it and the caption must not start a move.
             at(m, Centre(s->ButtonRect(s->hbClose))), m.Down();
             m.MoveTo(width / 2, captionHeight / 2), m.Up();
         },
         [](HWND h, const RECT& before) {
             RECT after{};
             GetWindowRect(h, &after);
             EXPECT_TRUE(IsWindowVisible(h));
             EXPECT_FALSE(IsIconic(h) || IsZoomed(h));
             EXPECT_EQ(after.left, before.left);
             EXPECT_EQ(after.top, before.top);
         }},
        {"caption double-click",
         [&](TMouse& m, TlumSkinWindowVCL*, int width) { m.MoveTo(width / 2, captionHeight / 2), m.Click(), m.Click(); },
         [](HWND h, const RECT&) { EXPECT_TRUE(IsZoomed(h)); }},
        {"icon double-click",
         [&](TMouse& m, TlumSkinWindowVCL* s, int) { at(m, Centre(s->ButtonRect(s->hbIcon))), m.Click(), m.Click(); },
         [](HWND h, const RECT&) { EXPECT_FALSE(IsWindowVisible(h)); }},
    };
    // Each case gets a fresh form, because the minimise, maximise and close cases leave their form
    // unusable for the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = ShownForm();
        HWND h = form->GetHandle();
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, form.get());
        ASSERT_NE(skin, nullptr);
        RECT before{};
        GetWindowRect(h, &before);
        TMouse mouse(h);
        // The window's outer width is passed in, so the drag and double-click cases can aim at the
        // horizontal middle of the caption.
        c.input(mouse, skin, before.right - before.left);
        // Input is only queued until Run, so the form's message loop is already running when the
        // mouse acts. This matters because a caption press enters the system move loop.
        mouse.Run();
        c.check(h, before);
    }

    // Zoomed, the maximise button restores, and a caption double-click restores too.
    for (bool byButton : {true, false}) {
        auto form = ShownForm();
        HWND h = form->GetHandle();
        // The form is maximised before SkinOf places the buttons, so the max/restore button
        // rectangle is read in its zoomed layout.
        ShowWindow(h, SW_MAXIMIZE);
        ProcessMessagesAWhile();
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, form.get());
        ASSERT_TRUE(IsZoomed(h));
        RECT box{};
        GetWindowRect(h, &box);
        TMouse mouse(h);
        if (byButton) {
            const TPoint p = Centre(skin->ButtonRect(skin->hbMaxRestore));
            mouse.MoveTo(p.X, p.Y), mouse.Click();
        } else {
            // The double-click lands a third of the way across the caption, at half its height.
            mouse.MoveTo((box.right - box.left) / 3, captionHeight / 2), mouse.Click(), mouse.Click();
        }
        mouse.Run();
        EXPECT_FALSE(IsZoomed(h)) << (byButton ? "button" : "double-click");
    }
}

// A real press on a caption button shows the button's pressed picture at once, with the mouse
// held still where it went down (hot before the press, pressed from it).
TEST(SkinWindowVCL, CaptionButtonShowsItsPressedPictureFromThePress) {
    TSkinnedForm main;
    const struct {
        const char* Name;
        int Button;
        bool Zoomed;
        int Hot, Pressed;   // cells of SKIN2_TITLEBUTTONS
    } cases[] = {
        {"close", TlumSkinWindow::hbClose, false, 17, 18},
        {"maximise", TlumSkinWindow::hbMaxRestore, false, 8, 9},
        {"restore", TlumSkinWindow::hbMaxRestore, true, 11, 12},
        {"minimise", TlumSkinWindow::hbMinimize, false, 14, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto form = ShownForm();
        HWND h = form->GetHandle();
        if (c.Zoomed) {
            ShowWindow(h, SW_MAXIMIZE);
            ProcessMessagesAWhile();
        }
        // SkinOf is called after any maximising, so ButtonRect reflects the restore layout in the
        // zoomed case.
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, form.get());
        ASSERT_NE(skin, nullptr);
        const TRect r = skin->ButtonRect(c.Button);
        ASSERT_GT(r.Width(), 0);
        RECT box{};
        GetWindowRect(h, &box);
        // ButtonRect is relative to the window, so adding the window's screen corner gives the
        // button's top-left point in screen coordinates. ShownCells reads the picture there.
        const POINT corner{box.left + r.Left, box.top + r.Top};
        auto shown = [&] { return ShownCells(nullptr, corner.x, corner.y, SKIN2_TITLEBUTTONS, 18, main.Engine); };
        MoveTo(POINT{corner.x + r.Width() / 2, corner.y + r.Height() / 2}, 60);
        // Before the press, with the cursor resting on the button, only the hot cell should be
        // drawn.
        ASSERT_TRUE(Shows(shown(), c.Hot));
        ASSERT_FALSE(Shows(shown(), c.Pressed)) << "the skin draws hot and pressed alike";
        Press(60);
        // Right after the press, with no mouse movement and no release, the pressed cell must
        // already be showing and the hot cell gone.
        EXPECT_TRUE(Shows(shown(), c.Pressed));
        EXPECT_FALSE(Shows(shown(), c.Hot));
        // The release ends the press on the same button, so the case's button action still runs
        // before the next case's form is made.
        Release(60);
    }
}

TEST(SkinWindowVCL, MaxRestoreFollowsTheButtonsTheFormHas) {
    TSkinnedForm main;
    struct Case {
        const char* name;
        TBorderIcons icons;
        int showCommand;
        bool zoomedAfter, iconicAfter;
    };
    // As traced through DoMaxRestore: a normal form is zoomed only if it has a maximise button; a
    // zoomed form is restored; an iconic form is zoomed if it has a maximise button and otherwise
    // just restored. The iconic flag is false in every case.
    const Case cases[] = {
        {"normal, maximise button", biSystemMenu | biMinimize | biMaximize, SW_SHOWNORMAL, true, false},
        {"normal, no maximise button", biSystemMenu | biMinimize, SW_SHOWNORMAL, false, false},
        {"zoomed", biSystemMenu | biMinimize | biMaximize, SW_MAXIMIZE, false, false},
        {"iconic, no maximise button", biSystemMenu | biMinimize, SW_MINIMIZE, false, false},
        {"iconic, maximise button", biSystemMenu | biMinimize | biMaximize, SW_MINIMIZE, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = ShownForm(bsSizeable, c.icons);
        HWND h = form->GetHandle();
        ShowWindow(h, c.showCommand);
        ProcessMessagesAWhile();
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, form.get());
        ASSERT_NE(skin, nullptr);
        // DoMaxRestore is called directly here, without the mouse, so only the decision from the
        // form's state and buttons is tested.
        skin->DoMaxRestore();
        ProcessMessagesAWhile();
        EXPECT_EQ(IsZoomed(h) != FALSE, c.zoomedAfter);
        EXPECT_EQ(IsIconic(h) != FALSE, c.iconicAfter);
    }
}

TEST(SkinWindowVCL, EachBorderStyleShowsItsOwnCaptionButtons) {
    TSkinnedForm main;
    struct Case {
        const char* name;
        TFormBorderStyle style;
        TBorderIcons icons;
        bool icon, close, max, min, help;
    };
    // A dialog keeps only its close button and no icon, and a tool window does the same. A form
    // without biSystemMenu shows no caption buttons at all, even with biMinimize and biMaximize
    // set.
    const Case cases[] = {
        {"sizeable", bsSizeable, biSystemMenu | biMinimize | biMaximize, true, true, true, true, false},
        {"single, help", bsSingle, biSystemMenu | biHelp, true, true, false, false, true},
        {"dialog", bsDialog, biSystemMenu | biMinimize | biMaximize, false, true, false, false, false},
        {"tool window", bsToolWindow, biSystemMenu | biMaximize, false, true, false, false, false},
        {"no system menu", bsSizeable, biMinimize | biMaximize, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = ShownForm(c.style, c.icons);
        TlumSkinWindowVCL* skin = SkinOf(main.Engine, form.get());
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->ButtonRect(skin->hbIcon).Width() > 0, c.icon);
        EXPECT_EQ(skin->ButtonRect(skin->hbClose).Width() > 0, c.close);
        EXPECT_EQ(skin->ButtonRect(skin->hbMaxRestore).Width() > 0, c.max);
        EXPECT_EQ(skin->ButtonRect(skin->hbMinimize).Width() > 0, c.min);
        EXPECT_EQ(skin->ButtonRect(skin->hbHelp).Width() > 0, c.help);
    }
    // The form's own icon is the one drawn.
    auto form = ShownForm();
    // The icon set here is a copy of the system warning icon with its own handle, so the
    // comparison below holds only if the skin asks the form for its icon.
    form->SetIcon(CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_WARNING))));
    EXPECT_EQ(SkinOf(main.Engine, form.get())->GetIconHandle(), form->GetIcon()->GetHandle());
    // Iconic, the buttons sit 5 pixels from the right edge.
    ShowWindow(form->GetHandle(), SW_MINIMIZE);
    ProcessMessagesAWhile();
    RECT box{};
    GetWindowRect(form->GetHandle(), &box);
    // For a minimised form, the window width less 5 is where the close button's right edge must
    // end.
    EXPECT_EQ(SkinOf(main.Engine, form.get())->ButtonRect(TlumSkinWindow::hbClose).Right, box.right - box.left - 5);
}

TEST(SkinWindowVCL, RecreatedOrFloatedFormIsSkinnedAgain) {
    TSkinnedForm main;
    for (UINT message : {UINT(CM_RECREATEWND), UINT(CM_FLOAT)}) {
        SCOPED_TRACE(message);
        auto form = ShownForm(bsSizeable);
        // The handle is read after the style change, so h belongs to the window that the recreate
        // or float message acts on.
        form->SetBorderStyle(bsSingle);   // a new window for the same form
        HWND h = form->GetHandle();
        form->Perform(message);
        ProcessMessagesAWhile();
        EXPECT_EQ(Query(h), 1);
        EXPECT_EQ(GetWindowLongA(h, GWL_STYLE) & WS_SYSMENU, 0);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(GetWindowRgn(h, region), ERROR);
        DeleteObject(region);
        // Two skins means the main form plus this form, so no skin was left behind for the form's
        // earlier window.
        EXPECT_EQ(main.Engine->SkinWindowCount(), 2);
    }
}

TEST(SkinWindowVCL, SizeLimitsAreSetWhileSkinnedAndOnlyOursAreTakenBack) {
    TSkinnedForm main;
    const TSkinMetrics m = main.Engine->Metrics();
    // A form with no minimum width of its own takes the skin's MinFormWidth. A form with its own
    // 500 keeps it. In both cases the minimum height becomes the caption height plus 6.
    for (int ownMinWidth : {0, 500}) {
        SCOPED_TRACE(ownMinWidth);
        auto form = std::make_unique<TForm>(nullptr);
        form->GetConstraints()->SetMinWidth(ownMinWidth);
        form->SetBounds(300, 200, 600, 240);
        form->Show();
        ProcessMessagesAWhile();
        ASSERT_EQ(Query(form->GetHandle()), 1);
        EXPECT_EQ(form->GetConstraints()->GetMinHeight(), m.CaptionHeight + 6);
        EXPECT_EQ(form->GetConstraints()->GetMinWidth(), ownMinWidth ? ownMinWidth : m.MinFormWidth);
        // The limits hold when the form is sized smaller.
        form->SetBounds(300, 200, 40, 10);
        RECT box{};
        GetWindowRect(form->GetHandle(), &box);
        EXPECT_GE(box.right - box.left, form->GetConstraints()->GetMinWidth());
        EXPECT_GE(box.bottom - box.top, form->GetConstraints()->GetMinHeight());

        // Unskinning resets the minimum height to 0 and resets the minimum width to the form's own
        // value (0 or 500), not to the skin's width.
        main.Engine->UnskinWindow(form->GetHandle());
        EXPECT_EQ(Query(form->GetHandle()), 0);
        EXPECT_EQ(form->GetConstraints()->GetMinHeight(), 0);
        EXPECT_EQ(form->GetConstraints()->GetMinWidth(), ownMinWidth);
    }
}

TEST(SkinWindowVCL, ZoomedFormCoversTheWorkAreaWithFourPixelsToSpare) {
    TSkinnedForm main;
    auto form = ShownForm();
    ShowWindow(form->GetHandle(), SW_MAXIMIZE);
    ProcessMessagesAWhile();
    ASSERT_EQ(Query(form->GetHandle()), 1);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromWindow(form->GetHandle(), MONITOR_DEFAULTTONEAREST), &info);
    RECT box{};
    GetWindowRect(form->GetHandle(), &box);
    // Each edge must reach at least 4 pixels past the work area. At the bottom, the test allows
    // the skin to stop 1 pixel short of that, for example rcWork.bottom 1040 needs box.bottom of
    // at least 1043.
    EXPECT_LE(box.left, info.rcWork.left - 4);
    EXPECT_LE(box.top, info.rcWork.top - 4);
    EXPECT_GE(box.right, info.rcWork.right + 4);
    EXPECT_GE(box.bottom, info.rcWork.bottom - 1 + 4);
}

TEST(SkinWindowVCL, WindowProcChainHoldsWhicheverOfSkinHookAndFormGoesFirst) {
    enum TOrder { SkinFirst, HookFirst, FormFirst };
    for (TOrder order : {SkinFirst, HookFirst, FormFirst}) {
        // SCOPED_TRACE prints the order as its enumerator number: 0 for skin first, 1 for hook
        // first, 2 for form first.
        SCOPED_TRACE(order);
        TSkinnedForm main;
        auto form = ShownForm();
        HWND h = form->GetHandle();
        ASSERT_EQ(Query(h), 1);
        int seen = 0;
        std::unique_ptr<TWindowProcHook> hook;
        // The lambda captures hook by reference, so it can call Previous on the hook being built.
        // Passing every message on keeps both the skin and the form below in the chain.
        hook = std::make_unique<TWindowProcHook>(form.get(), [&seen, &hook](TMessage& m) {
            if (m.Msg == WM_USER + 7) ++seen;
            hook->Previous(m);
        });
        // The hook was installed after the skin, so a result of 1 shows that a message passed
        // through the hook still reaches the skin.
        EXPECT_EQ(form->Perform(WM_SKIN_QUERY), 1);   // through the hook, then the skin
        switch (order) {
        case SkinFirst:
            // The skin is removed from under the hook. The hook must still receive its own message
            // exactly once, so the skin's removal cannot cut the hook out of the chain.
            main.Engine->UnskinWindow(h);
            EXPECT_EQ(form->Perform(WM_SKIN_QUERY), 0);
            form->Perform(WM_USER + 7);
            EXPECT_EQ(seen, 1);
            hook.reset();
            break;
        case HookFirst:
            // The hook is removed from above the skin. The skin must still answer, and must still
            // let go cleanly afterwards.
            hook.reset();
            EXPECT_EQ(form->Perform(WM_SKIN_QUERY), 1);
            main.Engine->UnskinWindow(h);
            EXPECT_EQ(form->Perform(WM_SKIN_QUERY), 0);
            break;
        case FormFirst:
            // Destroying the form with the hook still installed must drop its skin, leaving only
            // the main form's skin, before the hook is released.
            form.reset();
            EXPECT_EQ(main.Engine->SkinWindowCount(), 1);
            hook.reset();
            break;
        }
        // In the first two orders the form survives both removals. A nonclient paint must then be
        // handled without any skin being found for the window.
        if (form) {
            // The form still answers on its own afterwards.
            SendMessageA(h, WM_NCPAINT, 1, 0);
            EXPECT_EQ(main.Engine->FindSkinWindow(h), nullptr);
        }
    }
}

// A control of the skin's family named TlumForm keeps the whole form as it is: no skinned
// frame, and none of its controls skinned.
class TlumFormMarker : public TGraphicControl {
public:
    explicit TlumFormMarker(TComponent* owner) : TGraphicControl(owner) {}
    // Only the class name changes; the marker draws nothing and holds no state.
    const char* ClassName() const override { return "TlumForm"; }
};

TEST(SkinWindowVCL, FormHoldingATlumFormKeepsItsOwnLook) {
    TSkinnedForm main;
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(300, 200, 360, 240);
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 10, 80, 24);
    new TlumFormMarker(form.get());
    HWND h = form->GetHandle();
    RECT nativeClient{};
    ::GetClientRect(h, &nativeClient);
    form->Show();
    ProcessMessagesAWhile();
    // The form is skinned through SkinAllOpenForms, not through activation. The skin object is
    // still created, but GetAllowed is false and no child skins are made.
    main.Engine->SkinAllOpenForms();
    auto* skin = dynamic_cast<TlumSkinWindowVCL*>(main.Engine->FindSkinWindow(h));
    ASSERT_NE(skin, nullptr);
    EXPECT_FALSE(skin->GetAllowed());
    EXPECT_EQ(skin->ChildSkinCount(), 0);
    EXPECT_EQ(Query(h), 0);
    EXPECT_EQ(Query(button->GetHandle()), 0);
    // The form keeps WS_SYSMENU and its client size, so the engine left its frame unchanged.
    EXPECT_NE(GetWindowLongA(h, GWL_STYLE) & WS_SYSMENU, 0);
    RECT client{};
    ::GetClientRect(h, &client);
    EXPECT_EQ(client.right, nativeClient.right);
    EXPECT_EQ(client.bottom, nativeClient.bottom);
}

namespace {

// A second form, shown and skinned by the main form's engine; native is its client width before.
std::unique_ptr<TForm> ShownSkinnedForm(int& native) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(300, 200, 360, 240);
    RECT r{};
    ::GetClientRect(form->GetHandle(), &r);
    native = r.right;
    form->Show();
    ProcessMessagesAWhile();
    return form;
}

std::vector<uint8_t> SkinFileBytes(const char* name) {
    // ReadSkinData takes a byte vector, so the file's contents are copied into one.
    const std::string bytes = ReadWholeFile(name);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

int ClientWidth(HWND h) {
    RECT r{};
    ::GetClientRect(h, &r);
    return static_cast<int>(r.right);
}

// The client width of a skinned form: wider side borders than 4 pixels widen it.
int SkinnedClientWidth(const TSkinMetrics& m, int native) {
    // Each side border counts as at least 4 pixels, and 8 is taken off for those two minimums. For
    // example, a left border of 6, a right border of 3 and a native width of 344 give 6 + 344 + 4
    // − 8 = 346.
    return std::max<int>(4, m.LeftBorder) + native + std::max<int>(4, m.RightBorder) - 8;
}

}  // namespace

// The client keeps its native width inside side borders of 4 pixels or less and widens by what
// wider borders take beyond 4; each skin loaded sets it anew, and unskinning gives it back.
TEST(SkinWindowVCL, ClientWidensByTheSkinsSideBordersBeyondFourPixels) {
    TSkinnedForm main;
    int native = 0;
    auto form = ShownSkinnedForm(native);
    HWND h = form->GetHandle();
    ASSERT_EQ(Query(h), 1);
    for (const char* file : {SKIN_JADE_FILE, SKIN_SLATE_FILE, SKIN_DEFAULT_FILE}) {
        SCOPED_TRACE(file);
        // Each skin that is read re-applies the width rule to the form that is already skinned, so
        // the expected width is recomputed from that skin's own metrics.
        main.Engine->ReadSkinData(SkinFileBytes(file));
        ProcessMessagesAWhile();
        const TSkinMetrics& m = main.Engine->Metrics();
        EXPECT_EQ(ClientWidth(h), SkinnedClientWidth(m, native)) << m.LeftBorder << " " << m.RightBorder;
    }
    // After unskinning, the native width must come back exactly, whatever widening the last skin
    // applied.
    main.Engine->UnskinWindow(h);
    EXPECT_EQ(ClientWidth(h), native);
}

// A minimised form follows the width rule too: it shows when restored, while the minimised
// window keeps its size.
TEST(SkinWindowVCL, MinimisedFormGetsTheSkinsClientWidthWhenRestored) {
    TSkinnedForm main;
    int native = 0;
    auto form = ShownSkinnedForm(native);
    HWND h = form->GetHandle();
    ASSERT_EQ(Query(h), 1);
    // The slate skin is loaded first, so that the width checked after restoring comes from that
    // skin's metrics.
    main.Engine->ReadSkinData(SkinFileBytes(SKIN_SLATE_FILE));
    ProcessMessagesAWhile();
    // Skinned afresh while minimised.
    main.Engine->UnskinWindow(h);
    ShowWindow(h, SW_MINIMIZE);
    ProcessMessagesAWhile();
    ASSERT_TRUE(IsIconic(h));
    RECT iconic{};
    GetWindowRect(h, &iconic);
    main.Engine->SkinWindow(h, false);
    ProcessMessagesAWhile();
    ASSERT_EQ(Query(h), 1);
    RECT after{};
    GetWindowRect(h, &after);
    EXPECT_TRUE(IsIconic(h));
    // Skinning a minimised window must leave its iconic size as it was.
    EXPECT_EQ(after.right - after.left, iconic.right - iconic.left);
    EXPECT_EQ(after.bottom - after.top, iconic.bottom - iconic.top);
    ShowWindow(h, SW_RESTORE);
    ProcessMessagesAWhile();
    const TSkinMetrics& m = main.Engine->Metrics();
    // The client width is set by the skinning done while minimised, but it only shows once the
    // form is restored.
    EXPECT_EQ(ClientWidth(h), SkinnedClientWidth(m, native)) << m.LeftBorder << " " << m.RightBorder;
}
