// The shared skin bases on class-library controls with the default skin: the drop-down button
// panel and the scroll-bar overlays against every order of going (skin, control, panel), which
// controls get overlays, painting that never makes a window, a failing skin step that leaves
// the control its message, a control freed on a form the programs' engine skins taking its
// overlays along, and controls whose windows are made anew keeping their skinned look.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "classlib/gui/application.h"
#include "classlib/gui/bar_controls.h"
#include "classlib/gui/date_time_picker.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/grids.h"
#include "classlib/gui/handles.h"
#include "classlib/gui/input_controls.h"
#include "classlib/gui/list_controls.h"
#include "classlib/gui/list_view.h"
#include "classlib/gui/panel.h"
#include "classlib/gui/scroll_boxes.h"
#include "classlib/gui/standard_controls.h"
#include "skin/skin_control_bases_win.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_keys.h"
#include "skin/skin_utils_win.h"
#include "skin/skin_registry_win.h"
#include "tests/skin/support/skin_test_support.h"
#include "tests/support/tempdir.h"

namespace {

// Registers the shared GUI environment with gtest, which takes ownership of it and runs its set-up
// before any test here. Keeping the result in a namespace-scope constant makes the registration
// happen during static initialization.
const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TSkinGuiEnvironment);

// Makes a skin of the given kind over a control, installs it and then applies its colours, the
// steps each test needs before it checks overlays or pixels. The caller owns the result and
// chooses whether to Restore before destroying it.
template <class TSkin>
std::unique_ptr<TSkin> MakeSkin(TControl* control, TlumSkinWindowIntf* window) {
    auto skin = std::make_unique<TSkin>(control, window);
    skin->Install();
    skin->ApplySkinColours();
    return skin;
}

// Each test gets a shown plain form and its own test skin window. SetUp calls Host() first, so the
// shared host and its engine exist before any form or skin is made.
class SkinBases : public ::testing::Test {
protected:
    void SetUp() override {
        Host();
        Form = std::make_unique<TPlainTestForm>("TBasesTestForm");
        // The form is shown at once, so controls placed on it can get real windows when they ask
        // for one.
        Form->SetBounds(420, 60, 420, 320);
        Form->Show();
    }
    // Makes a control owned by the form and parented to it, at the given bounds. The form frees it
    // with itself unless a test deletes it first, as several do to check teardown order. Add does
    // not ask for a window itself; tests call HandleNeeded where they need one.
    template <class T>
    T* Add(int left, int top, int width, int height) {
        auto* c = new T(Form.get());
        c->SetParent(Form.get());
        c->SetBounds(left, top, width, height);
        return c;
    }
    std::unique_ptr<TPlainTestForm> Form;
    TTestSkinWindow SkinWindow;
};

// A masked edit made multi-line: still no overlays.
class TMultiLineMaskEdit : public TCustomMaskEdit {
public:
    explicit TMultiLineMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
protected:
    // Adds ES_MULTILINE to the style the masked edit would use, so the overlay test can confirm
    // the style reached the real window before checking that no overlays are made.
    void CreateParams(TCreateParams& params) override {
        TCustomMaskEdit::CreateParams(params);
        params.Style |= ES_MULTILINE;
    }
};

// Counts the engine's components that are drop-down panels or scroll-bar overlays. Tests take the
// count before a skin's life and after it, to see that everything the skin made has left the
// engine's list, whichever side freed it.
int PanelsOwnedByEngine() {
    int n = 0;
    for (int i = 0; i < Host().Engine->ComponentCount(); ++i) {
        TComponent* c = Host().Engine->GetComponent(i);
        n += dynamic_cast<TlumSkinInternalComboButton*>(c) != nullptr || dynamic_cast<TlumSkinInternalScrollBar*>(c) != nullptr;
    }
    return n;
}

}  // namespace

TEST_F(SkinBases, ComboButtonGoesWithWhicheverGoesFirst) {
    enum TFirst { skinFirst, controlFirst, panelFirst };
    // Runs the same set-up three times, each pass ending with a different one of skin, edit and
    // panel freed first. A new edit is made each pass, so the passes share no control.
    for (TFirst first : {skinFirst, controlFirst, panelFirst}) {
        auto* edit = Add<TEdit>(20, 20, 160, 24);
        // The edit has its window before it is skinned, so the panel can be parented to it
        // straight away.
        edit->HandleNeeded();
        const int before = PanelsOwnedByEngine();
        auto skin = MakeSkin<TlumSkinExtComboboxLikeControl>(edit, &SkinWindow);
        TlumSkinInternalComboButton* panel = skin->GetComboButton();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetParent(), edit);
        EXPECT_EQ(panel->GetAlign(), alRight);
        EXPECT_EQ(panel->GetWidth(), 16);
        // The panel is counted among the engine's components, and making the skin adds exactly
        // one.
        EXPECT_EQ(PanelsOwnedByEngine(), before + 1);
        // A repaint through the skinned control runs the paint path with the panel in place,
        // before any teardown.
        SendMessageA(edit->GetHandle(), WM_SKIN_REPAINT, 0, 0);
        switch (first) {
        case skinFirst:
            // Restore detaches the panel and clears the skin's pointer; then the skin and the edit
            // go.
            skin->Restore();
            EXPECT_EQ(skin->GetComboButton(), nullptr);
            skin.reset();
            delete edit;
            break;
        case controlFirst:
            // The panel must drop its host when the edit is freed under it. The skin is destroyed
            // afterwards without a Restore.
            delete edit;
            EXPECT_EQ(panel->GetHostControl(), nullptr);
            skin.reset();
            break;
        case panelFirst:
            delete panel;   // as the engine does when it goes
            // The skin must see that its panel is gone and report null. Restore must still run
            // after that.
            EXPECT_EQ(skin->GetComboButton(), nullptr);
            skin->Restore();
            skin.reset();
            delete edit;
            break;
        }
        // Whatever the order, the engine's count is back to its value from before the skin was
        // made.
        EXPECT_EQ(PanelsOwnedByEngine(), before) << first;
    }
}

// A real click on the drop-down panel reaches the control underneath, at the point it hit.
TEST_F(SkinBases, ComboButtonClicksReachTheHostWhereTheyHit) {
    auto* edit = Add<TEdit>(20, 20, 160, 24);
    edit->HandleNeeded();
    std::vector<std::pair<UINT, TPoint>> seen;
    // Each handler records the button event together with the client point the edit received.
    edit->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { seen.push_back({WM_LBUTTONDOWN, {x, y}}); };
    edit->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int x, int y) { seen.push_back({WM_LBUTTONUP, {x, y}}); };
    auto skin = MakeSkin<TlumSkinExtComboboxLikeControl>(edit, &SkinWindow);
    ASSERT_NE(skin->GetComboButton(), nullptr);
    // The form is brought to the foreground and messages are pumped, so the synthetic mouse input
    // lands on this window.
    SetForegroundWindow(Form->GetHandle());
    Pump();
    // (8, 5) lies inside the 16-pixel-wide panel, in its client coordinates; it is then turned
    // into a screen point.
    POINT hit{8, 5};
    ClientToScreen(skin->GetComboButton()->GetHandle(), &hit);
    SetCursorPos(hit.x, hit.y);
    // mouse_event sends real input through the system queue, so the press starts on the panel's
    // window rather than being called on the edit directly.
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump();
    // The same screen point, in the edit's client coordinates, is where both events must report
    // the hit.
    POINT expected = hit;
    ScreenToClient(edit->GetHandle(), &expected);
    ASSERT_EQ(seen.size(), 2u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, i == 0 ? WM_LBUTTONDOWN : WM_LBUTTONUP);
        EXPECT_EQ(seen[i].second, TPoint(expected.x, expected.y));
    }
    // No mouse capture may remain after the release.
    EXPECT_EQ(GetCapture(), nullptr);
}

// The memo and the panel are expected to get both overlays; the single-line edit and the
// multi-line masked edit get none.
TEST_F(SkinBases, ScrollOverlaysOnlyForControlsWithTheirOwnBars) {
    struct {
        const char* Name;
        TWinControl* Control;
        bool Overlays;
    } cases[] = {
        {"memo", Add<TMemo>(10, 10, 150, 100), true},
        {"single-line edit", Add<TEdit>(10, 120, 150, 24), false},
        {"panel", Add<TPanel>(200, 10, 150, 100), true},
        {"multi-line masked edit", Add<TMultiLineMaskEdit>(200, 120, 150, 60), false},
    };
    // All windows are made first, so the style check and every skin see real windows.
    for (const auto& c : cases) c.Control->HandleNeeded();
    // Confirms that the override reached the window; without it, the masked edit case would only
    // repeat the single-line edit case.
    ASSERT_NE(GetWindowLongA(cases[3].Control->GetHandle(), GWL_STYLE) & ES_MULTILINE, 0);
    for (const auto& c : cases) {
        auto skin = MakeSkin<TlumSkinScrollWinControl>(c.Control, &SkinWindow);
        // Overlays come as a pair: each case expects either both or neither.
        EXPECT_EQ(skin->GetVertScrollBar() != nullptr, c.Overlays) << c.Name;
        EXPECT_EQ(skin->GetHorzScrollBar() != nullptr, c.Overlays) << c.Name;
        if (c.Overlays) {
            EXPECT_FALSE(skin->GetVertScrollBar()->GetHorizontal());
            EXPECT_TRUE(skin->GetHorzScrollBar()->GetHorizontal());
            // The vertical overlay lies on the form, the control's parent, not inside the control.
            EXPECT_EQ(skin->GetVertScrollBar()->GetParent(), Form.get());
        }
    }
}

// A control without a parent gets its overlays on the skin window's form; placed there later,
// its shown bar is covered by them.
TEST_F(SkinBases, ScrollOverlaysOfAControlWithoutParentLieOnTheSkinnedForm) {
    // With the skin window's form set, a control that has no parent still has a place for its
    // overlays. It is cleared again at the end of the test.
    SkinWindow.Form = Form.get();
    auto memo = std::make_unique<TMemo>(nullptr);
    memo->SetBounds(10, 10, 150, 100);
    for (int i = 0; i < 40; ++i) memo->GetLines()->Add("line");
    // With ssVertical only, the horizontal overlay still exists but stays hidden, as the later
    // checks expect.
    memo->SetScrollBars(ssVertical);
    auto skin = MakeSkin<TlumSkinScrollWinControl>(memo.get(), &SkinWindow);
    ASSERT_NE(skin->GetVertScrollBar(), nullptr);
    ASSERT_NE(skin->GetHorzScrollBar(), nullptr);
    EXPECT_EQ(skin->GetVertScrollBar()->GetParent(), Form.get());
    EXPECT_EQ(skin->GetHorzScrollBar()->GetParent(), Form.get());
    // The parent is set only after skinning, and the window is made after that.
    memo->SetParent(Form.get());
    memo->HandleNeeded();
    SendMessageA(memo->GetHandle(), WM_SKIN_REPAINT, 0, 0);
    EXPECT_TRUE(skin->GetVertScrollBar()->GetVisible());
    // A non-empty overlay bitmap shows that the skin's bar was drawn into it.
    EXPECT_FALSE(skin->GetVertScrollBar()->GetOverlayBitmap()->Empty());
    EXPECT_FALSE(skin->GetHorzScrollBar()->GetVisible());
    skin->Restore();
    skin.reset();
    SkinWindow.Form = nullptr;
}

TEST_F(SkinBases, ScrollOverlaysLeftAloneAreFreedToo) {
    const int before = PanelsOwnedByEngine();
    auto* memo = Add<TMemo>(10, 10, 150, 100);
    for (int i = 0; i < 40; ++i) memo->GetLines()->Add("line");
    // Forty short lines need the vertical bar, which is all the test relies on.
    memo->SetScrollBars(ssBoth);
    memo->HandleNeeded();
    auto skin = MakeSkin<TlumSkinScrollWinControl>(memo, &SkinWindow);
    ASSERT_NE(skin->GetVertScrollBar(), nullptr);
    SendMessageA(memo->GetHandle(), WM_SKIN_REPAINT, 0, 0);
    // The vertical bar shows: its overlay covers it with the skin's bar.
    EXPECT_TRUE(skin->GetVertScrollBar()->GetVisible());
    EXPECT_FALSE(skin->GetVertScrollBar()->GetOverlayBitmap()->Empty());
    // The skin must notice that its horizontal overlay was freed by someone else and drop its
    // pointer to it.
    delete skin->GetHorzScrollBar();   // one overlay gone on its own
    EXPECT_EQ(skin->GetHorzScrollBar(), nullptr);
    // Restore then frees the remaining vertical overlay. The engine's count back at its starting
    // value shows both overlays have left its list.
    skin->Restore();
    EXPECT_EQ(skin->GetVertScrollBar(), nullptr);
    EXPECT_EQ(PanelsOwnedByEngine(), before);
    skin.reset();
    delete memo;
}

namespace {

// EnumChildWindows callback that keeps windows whose class name is one of the two overlay class
// names. Returning TRUE lets the enumeration go on through the whole tree. A longer name is cut to
// the 64-byte buffer and so cannot match.
BOOL CALLBACK CollectOverlay(HWND child, LPARAM list) {
    char name[64] = {};
    GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "TlumSkinInternalScrollBar" || std::string(name) == "TlumSkinInternalScrollBar2")
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
    return TRUE;
}

// The scroll-bar overlays in a window's tree, shown or not.
std::vector<HWND> OverlaysIn(HWND window) {
    std::vector<HWND> found;
    // EnumChildWindows visits every descendant, hidden ones included, not only direct children.
    EnumChildWindows(window, CollectOverlay, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Controls with native scroll bars, on a form: a memo with both bars, a list box too long for
// it, a vertical scroll bar.
TWinControl* AddScrollingMemo(TForm* form) {
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    // Forty lines wider than the memo, with ssBoth, make the memo need both native bars.
    for (int i = 0; i < 40; ++i) memo->GetLines()->Add("a line long enough to need the horizontal bar too");
    memo->SetScrollBars(ssBoth);
    return memo;
}

TWinControl* AddLongListBox(TForm* form) {
    auto* list = new TListBox(form);
    list->SetParent(form);
    // Forty items are more than the list box can show, so it gets a vertical bar.
    for (int i = 0; i < 40; ++i) list->GetItems()->Add("item");
    return list;
}

TWinControl* AddVerticalScrollBar(TForm* form) {
    auto* bar = new TScrollBar(form);
    bar->SetParent(form);
    // A scroll bar control is itself a single native bar, and gets one overlay.
    bar->SetKind(sbVertical);
    return bar;
}

// The overlays shown over a rectangle of the screen.
int OverlaysShownOver(HWND window, const RECT& area) {
    // A visible overlay counts if its screen rectangle meets the area at all; hidden overlays and
    // those beside the area do not count.
    int n = 0;
    for (HWND overlay : OverlaysIn(window)) {
        RECT r{}, common{};
        GetWindowRect(overlay, &r);
        n += IsWindowVisible(overlay) && IntersectRect(&common, &r, &area);
    }
    return n;
}

// A rectangle of a window's client area on the screen.
RECT OnScreen(HWND window, const TRect& r) {
    RECT s{r.Left, r.Top, r.Right, r.Bottom};
    // Mapping two points converts both corners of the rectangle from the window's client
    // coordinates to the screen.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&s), 2);
    return s;
}

}  // namespace

// A control freed while its form lives takes its skinned scroll bars along, on a form skinned by
// the programs' engine: a memo, a list box and a scroll bar control, each freed beside a memo that
// stays. Nothing of it is left in the form's window tree or on screen, neither at once nor after
// the skin changes to another one and back; the memo that stays keeps its overlays.
TEST(SkinScrollOverlays, FreedControlTakesItsOverlaysAlong) {
    // Both skins are read whole up front. After the control is freed, the engine switches to slate
    // and back to the default.
    const std::string slate = ReadWholeFile(SKIN_SLATE_FILE);
    const std::string ours = ReadWholeFile(SKIN_DEFAULT_FILE);
    const struct {
        const char* Name;
        // Overlays the freed kind adds to the form: two for the memo and the list box, one for the
        // scroll bar control.
        size_t Overlays;
        std::function<TWinControl*(TForm*)> Make;
    } kinds[] = {
        {"memo", 2,
         AddScrollingMemo},
        {"list box", 2,
         AddLongListBox},
        {"scroll bar", 1,
         AddVerticalScrollBar},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        TWinControl* freed = nullptr;
        TMemo* kept = nullptr;
        // The callback adds the freed control and the memo that stays to the form it is given.
        TProgramForm f(RECT{300, 80, 760, 400}, [&](TForm* form) {
            freed = kind.Make(form);
            freed->SetBounds(20, 20, 160, 200);
            kept = new TMemo(form);
            kept->SetParent(form);
            kept->SetBounds(240, 20, 160, 200);
            for (int i = 0; i < 40; ++i) kept->GetLines()->Add("line");
            kept->SetScrollBars(ssVertical);
        });
        HWND form = f.Form->GetHandle();
        // A full redraw and a message pump let the skin place and show its overlays before
        // anything is counted.
        RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ProcessMessagesAWhile();
        // The bounds are read before the delete, because the freed control cannot be read
        // afterwards.
        const TRect bounds = freed->GetBoundsRect(), keptBounds = kept->GetBoundsRect();
        ASSERT_GT(OverlaysShownOver(form, OnScreen(form, bounds)), 0);
        ASSERT_GT(OverlaysShownOver(form, OnScreen(form, keptBounds)), 0);
        // The memo that stays has both overlays even with ssVertical, as every memo does.
        const size_t keptOverlays = 2;
        // Before the free, the form holds the kept memo's two overlays plus those of the freed
        // kind, for example four with a freed memo.
        ASSERT_EQ(OverlaysIn(form).size(), keptOverlays + kind.Overlays);
        delete freed;
        // Three rounds: right after the free (null), after switching to slate, and after switching
        // back to the default. Each round redraws and checks again.
        for (const std::string* skin : {static_cast<const std::string*>(nullptr), &slate, &ours}) {
            const char* when = !skin ? "freed" : skin == &slate ? "switched to slate" : "switched back";
            if (skin) f.Engine->ReadSkinData(std::vector<uint8_t>(skin->begin(), skin->end()));
            RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            ProcessMessagesAWhile();
            const RECT area = OnScreen(form, bounds), keptArea = OnScreen(form, keptBounds);
            EXPECT_EQ(OverlaysIn(form).size(), keptOverlays) << when;
            EXPECT_EQ(OverlaysShownOver(form, area), 0) << when;
            EXPECT_GT(OverlaysShownOver(form, keptArea), 0) << when;
            // Where the control was, the screen shows the form.
            HDC screen = GetDC(nullptr);
            // The form colour is turned into RGB so it compares directly with what GetPixel
            // returns.
            const COLORREF formColour = static_cast<COLORREF>(ColorToRGB(f.Form->GetColor()));
            int others = 0;
            // Samples every third pixel in both directions over the freed control's area. Any
            // pixel that differs from the form colour counts, so leftover overlay drawing fails
            // the round.
            for (int y = area.top; y < area.bottom; y += 3)
                for (int x = area.left; x < area.right; x += 3) others += GetPixel(screen, x, y) != formColour;
            ReleaseDC(nullptr, screen);
            EXPECT_EQ(others, 0) << when;
        }
    }
}

// The skin frame goes only round controls that have a border: a BorderStyle of bsNone or an
// empty set of bevel edges leaves the control's own corner pixel, whatever kind it is.
TEST_F(SkinBases, FrameOnlyWhereTheControlHasABorder) {
    // Each kind is tried as it comes, with BorderStyle bsNone, or with its bevel edges emptied.
    // Only the first setting expects the frame.
    enum TSetting { sDefault, sNoBorderStyle, sNoBevelEdges };
    const struct {
        const char* Name;
        TWinControl* (*Make)(TWinControl* parent);
        TSetting Setting;
        bool Frame;
    } cases[] = {
        {"list box", [](TWinControl* p) -> TWinControl* { return new TListBox(p); }, sDefault, true},
        {"list box", [](TWinControl* p) -> TWinControl* { return new TListBox(p); }, sNoBorderStyle, false},
        {"list box", [](TWinControl* p) -> TWinControl* { return new TListBox(p); }, sNoBevelEdges, false},
        {"grid", [](TWinControl* p) -> TWinControl* { return new TDrawGrid(p); }, sDefault, true},
        {"grid", [](TWinControl* p) -> TWinControl* { return new TDrawGrid(p); }, sNoBorderStyle, false},
        {"grid", [](TWinControl* p) -> TWinControl* { return new TDrawGrid(p); }, sNoBevelEdges, false},
        {"list view", [](TWinControl* p) -> TWinControl* { return new TListView(p); }, sDefault, true},
        {"list view", [](TWinControl* p) -> TWinControl* { return new TListView(p); }, sNoBorderStyle, false},
        {"list view", [](TWinControl* p) -> TWinControl* { return new TListView(p); }, sNoBevelEdges, false},
        {"scroll box", [](TWinControl* p) -> TWinControl* { return new TScrollBox(p); }, sDefault, true},
        {"scroll box", [](TWinControl* p) -> TWinControl* { return new TScrollBox(p); }, sNoBorderStyle, false},
        {"scroll box", [](TWinControl* p) -> TWinControl* { return new TScrollBox(p); }, sNoBevelEdges, false},
        {"memo", [](TWinControl* p) -> TWinControl* { return new TMemo(p); }, sDefault, true},
        {"memo", [](TWinControl* p) -> TWinControl* { return new TMemo(p); }, sNoBorderStyle, false},
        {"edit", [](TWinControl* p) -> TWinControl* { return new TEdit(p); }, sNoBevelEdges, false},
        {"date picker", [](TWinControl* p) -> TWinControl* { return new TDateTimePicker(p); }, sDefault, true},
        {"date picker", [](TWinControl* p) -> TWinControl* { return new TDateTimePicker(p); }, sNoBevelEdges, false},
    };
    // The skin's control border colour: the frame is detected by the window's top-left pixel being
    // exactly this colour.
    const COLORREF border = ColorToRGB(Host().Engine->GetSkinColor(SKIN2_CONTROLBORDERCOLOR));
    for (const auto& c : cases) {
        TWinControl* control = c.Make(Form.get());
        control->SetParent(Form.get());
        control->SetBounds(20, 20, 160, 100);
        control->SetColor(clWhite);
        if (c.Setting == sNoBorderStyle) {
            // BorderStyle lives on several unrelated classes, so each cast is tried and only the
            // matching one succeeds. The memo and the edit both go through TCustomEdit.
            if (auto* x = dynamic_cast<TCustomListBox*>(control)) x->SetBorderStyle(bsNone);
            if (auto* x = dynamic_cast<TCustomGrid*>(control)) x->SetBorderStyle(bsNone);
            if (auto* x = dynamic_cast<TCustomListView*>(control)) x->SetBorderStyle(bsNone);
            if (auto* x = dynamic_cast<TScrollBox*>(control)) x->SetBorderStyle(bsNone);
            if (auto* x = dynamic_cast<TCustomEdit*>(control)) x->SetBorderStyle(bsNone);
        } else if (c.Setting == sNoBevelEdges) {
            // The kind must have BevelEdges before it is cleared, so the case really tests an
            // empty set.
            ASSERT_TRUE(control->HasProperty("BevelEdges")) << c.Name;
            control->SetBevelEdges(0);
        }
        control->HandleNeeded();
        // FindSkinControlClass chooses the skin kind for the control; a null result fails the
        // case.
        std::unique_ptr<TlumSkinControlVCL> skin = FindSkinControlClass(control, &SkinWindow);
        ASSERT_NE(skin, nullptr) << c.Name;
        skin->ApplySkinColours();
        HWND wnd = control->GetHandle();
        // RDW_FRAME repaints the non-client area too, where a frame is drawn.
        RedrawWindow(wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Pump();
        // GetWindowDC covers the whole window including the non-client area, so (0, 0) is the
        // outer corner pixel.
        HDC dc = GetWindowDC(wnd);
        const COLORREF corner = GetPixel(dc, 0, 0);
        ReleaseDC(wnd, dc);
        // The corner matches the border colour exactly when the case expects a frame.
        EXPECT_EQ(corner == border, c.Frame) << c.Name << ", setting " << c.Setting;
        skin->Restore();
        skin.reset();
        delete control;
    }
}

// Painting asks for the control's window but never makes one.
TEST_F(SkinBases, PaintingNeverMakesAWindow) {
    auto* edit = new TEdit(Form.get());   // no parent yet: no window
    // The skin is made and installed while the edit still has no window.
    auto skin = MakeSkin<TlumSkinBorderWinControl>(edit, &SkinWindow);
    TBitmap bitmap(20, 20);
    skin->Paint();
    skin->PaintBitmapAndText(&bitmap, "text", TRect(0, 0, 20, 20), nullptr);
    skin->PaintBitmapAt(&bitmap, TPoint(0, 0));
    // After all three paint calls, neither the skin nor the edit has a window.
    EXPECT_EQ(skin->GetControlHandle(), nullptr);
    EXPECT_FALSE(edit->HandleAllocated());
    skin.reset();
    delete edit;
}

namespace {
// BeforeMessage throws for WM_SETTEXT before the control's own handling, and AfterMessage throws
// after it. Other messages go on as in the base class.
class TThrowingSkin : public TlumSkinBorderWinControl {
public:
    using TlumSkinBorderWinControl::TlumSkinBorderWinControl;
    bool BeforeMessage(TMessage& m) override {
        if (m.Msg == WM_SETTEXT) throw std::runtime_error("skin step failed");
        return true;
    }
    void AfterMessage(TMessage& m) override {
        if (m.Msg == WM_SETTEXT) throw std::runtime_error("skin step failed");
        TlumSkinBorderWinControl::AfterMessage(m);
    }
};
}  // namespace

TEST_F(SkinBases, AFailingSkinStepLeavesTheControlItsMessage) {
    auto* edit = Add<TEdit>(20, 20, 160, 24);
    auto skin = MakeSkin<TThrowingSkin>(edit, &SkinWindow);
    // The text must still reach the edit even though both skin steps throw.
    SetWindowTextA(edit->GetHandle(), "reached");
    char text[16] = {};
    GetWindowTextA(edit->GetHandle(), text, sizeof text);
    EXPECT_STREQ(text, "reached");
    // The skin still answers the query afterwards, so a failed step did not unhook it. Once the
    // skin is destroyed, the query returns 0.
    EXPECT_EQ(SendMessageA(edit->GetHandle(), WM_SKIN_QUERY, 0, 0), 1);
    skin.reset();
    EXPECT_EQ(SendMessageA(edit->GetHandle(), WM_SKIN_QUERY, 0, 0), 0);
}

TEST_F(SkinBases, CyclesLeaveNoGdiObjects) {
    // One cycle skins an edit and a memo and redraws the form. It then either frees the controls
    // before the skins, or restores and frees the skins before the controls.
    auto cycle = [&](bool controlsFirst) {
        auto* combo = Add<TEdit>(10, 10, 150, 24);
        auto* memo = Add<TMemo>(10, 50, 150, 100);
        memo->SetScrollBars(ssBoth);
        auto comboSkin = MakeSkin<TlumSkinExtComboboxLikeControl>(combo, &SkinWindow);
        auto memoSkin = MakeSkin<TlumSkinScrollWinControl>(memo, &SkinWindow);
        RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        if (controlsFirst) {
            delete combo;
            delete memo;
            comboSkin.reset();
            memoSkin.reset();
        } else {
            comboSkin->Restore();
            memoSkin->Restore();
            comboSkin.reset();
            memoSkin.reset();
            delete combo;
            delete memo;
        }
    };
    // The baseline is taken after one cycle of each order, so anything made only on first use is
    // already counted in it.
    cycle(true);
    cycle(false);
    const long live = LiveGdiObjectCount();
    const int panels = PanelsOwnedByEngine();
    // Twenty more cycles in alternating order must leave both the GDI object count and the
    // engine's count at the baseline.
    for (int i = 0; i < 20; ++i) cycle(i % 2 == 0);
    EXPECT_EQ(LiveGdiObjectCount(), live);
    EXPECT_EQ(PanelsOwnedByEngine(), panels);
}

// The window routines the skins share: a form found by its window, the work area (the system's
// here: one monitor), bounds from a rectangle, points on a rectangle's edges, and the two-pixel
// bands with the skin's line down the left, at two sizes.
TEST_F(SkinBases, FormLookupWorkAreaBoundsAndBorderBands) {
    // A form's own window finds the form; a panel's window or a null handle finds nothing.
    EXPECT_EQ(FindFormByHandle(Form->GetHandle()), Form.get());
    auto* panel = Add<TPanel>(10, 10, 50, 40);
    EXPECT_EQ(FindFormByHandle(panel->GetHandle()), nullptr);
    EXPECT_EQ(FindFormByHandle(nullptr), nullptr);

    RECT system{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &system, 0);
    TRect area;
    GetWorkArea(area);
    // The expected work area is the system's with its bottom one pixel less. For example, a system
    // bottom of 1040 comes back as 1039.
    EXPECT_EQ(area, TRect(system.left, system.top, system.right, system.bottom - 1));

    const TRect r(20, 30, 60, 50);
    // All four edges count as inside: (60, 50), the bottom-right corner, is in. (61, 50) and (40,
    // 51), one past the right and bottom edges, are out.
    for (const TPoint& p : {TPoint(20, 30), TPoint(60, 50), TPoint(60, 30), TPoint(40, 40)})
        EXPECT_TRUE(PointInRect(p, r)) << p.X << ", " << p.Y;
    for (const TPoint& p : {TPoint(19, 30), TPoint(61, 50), TPoint(40, 51)}) EXPECT_FALSE(PointInRect(p, r)) << p.X;

    const COLORREF line = ColorToRGB(Host().Engine->GetSkinColor(SKIN2_CONTROLBORDERCOLOR));
    for (const TRect& bounds : {TRect(30, 60, 130, 120), TRect(200, 40, 260, 70)}) {
        // Two sizes are tested: 100 by 60 and 60 by 30.
        SetControlBounds(panel, bounds);
        EXPECT_EQ(panel->GetBoundsRect(), bounds);
        ProcessMessagesAWhile();
        // The bands are drawn in red, except the leftmost column, which takes the skin's line
        // colour.
        DrawSkinBorderBands(panel, Host().Engine, clRed);
        HWND h = panel->GetHandle();
        // For 100 by 60 the probes are (0, 30) for the line and (1, 30) for red. Then (50, 0) and
        // (50, 1) on the top, (99, 30) and (98, 30) on the right, (50, 59) and (50, 58) on the
        // bottom. The centre (50, 30) must not be red.
        const int w = bounds.Width(), ht = bounds.Height();
        EXPECT_EQ(ClientPixel(h, 0, ht / 2), line) << "left line";
        EXPECT_EQ(ClientPixel(h, 1, ht / 2), ColorToRGB(clRed)) << "left band";
        for (const POINT& p : {POINT{w / 2, 0}, POINT{w / 2, 1}, POINT{w - 1, ht / 2}, POINT{w - 2, ht / 2},
                               POINT{w / 2, ht - 1}, POINT{w / 2, ht - 2}})
            EXPECT_EQ(ClientPixel(h, p.x, p.y), ColorToRGB(clRed)) << p.x << ", " << p.y;
        EXPECT_NE(ClientPixel(h, w / 2, ht / 2), ColorToRGB(clRed)) << "inside untouched";
    }
}

// A control whose window is made anew (its border style or kind set while the form shows) on a
// form the programs' engine skins: its skinned scroll bars still cover its native ones, and a
// report list view's header is still painted by the skin (its face in the form colour, its
// column line in the skin's border colour), as before the change.
TEST(SkinScrollOverlays, RecreatedControlKeepsItsSkinnedLook) {
    const struct {
        const char* Name;
        size_t Overlays;
        std::function<TWinControl*(TForm*)> Make;
        std::function<void(TWinControl*)> Recreate;
    } kinds[] = {
        {"memo", 2,
         AddScrollingMemo,
         [](TWinControl* c) { static_cast<TMemo*>(c)->SetBorderStyle(bsNone); }},
        {"list box", 1,
         AddLongListBox,
         [](TWinControl* c) { static_cast<TListBox*>(c)->SetBorderStyle(bsNone); }},
        {"scroll bar", 1,
         AddVerticalScrollBar,
         [](TWinControl* c) {
             auto* bar = static_cast<TScrollBar*>(c);
             // Switching the kind makes the window anew. The bounds are turned to a 200 by 20
             // horizontal bar to match.
             bar->SetKind(sbHorizontal);
             bar->SetBounds(20, 20, 200, 20);
         }},
        {"list view", 1,
         [](TForm* form) {
             auto* view = new TListView(form);
             view->SetParent(form);
             // A report-style list view with two 70-pixel columns and forty items gets a header
             // and a vertical bar.
             view->SetViewStyle(vsReport);
             for (const char* caption : {"first", "second"}) {
                 TListColumn* column = view->GetColumns()->Add();
                 column->SetCaption(caption);
                 column->SetWidth(70);
             }
             for (int i = 0; i < 40; ++i) view->GetItems()->Add()->SetCaption("item");
             return view;
         },
         [](TWinControl* c) { static_cast<TListView*>(c)->SetBorderStyle(bsNone); }},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.Name);
        TWinControl* control = nullptr;
        TProgramForm f(RECT{300, 80, 760, 400}, [&](TForm* form) {
            control = kind.Make(form);
            control->SetBounds(20, 20, 200, 200);
        });
        HWND form = f.Form->GetHandle();
        const COLORREF formColour = static_cast<COLORREF>(ColorToRGB(f.Engine->GetFormColor()));
        const COLORREF border = static_cast<COLORREF>(ColorToRGB(f.Engine->GetSkinColor(SKIN2_CONTROLBORDERCOLOR)));
        // Redraws the form, checks that the control still answers the skin query, counts the
        // overlays over its area and, for the list view, checks two header pixels.
        auto look = [&](const char* when) {
            RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            ProcessMessagesAWhile();
            EXPECT_EQ(SendMessageA(control->GetHandle(), WM_SKIN_QUERY, 0, 0), 1) << when;
            const RECT area = OnScreen(form, control->GetBoundsRect());
            EXPECT_EQ(static_cast<size_t>(OverlaysShownOver(form, area)), kind.Overlays) << when;
            if (auto* view = dynamic_cast<TListView*>(control)) {
                HWND header = view->GetHeaderHandle();
                ASSERT_NE(header, nullptr) << when;
                RECT first{};
                // HDM_GETITEMRECT fills the first column's rectangle in header client coordinates.
                ASSERT_TRUE(SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first))) << when;
                const int mid = (first.top + first.bottom) / 2;
                // One pixel in from the column's top-left corner is its face. The last pixel
                // before its right edge, at mid height, is the column line.
                EXPECT_EQ(ClientPixel(header, first.left + 1, first.top + 1), formColour) << when << ": column face";
                EXPECT_EQ(ClientPixel(header, first.right - 1, mid), border) << when << ": column line";
            }
        };
        look("before");
        // The old handle is kept to prove that the recreate step really makes a new window.
        HWND before = control->GetHandle();
        kind.Recreate(control);
        ProcessMessagesAWhile();
        // If the handle is unchanged the second look would check nothing new, so the case stops
        // here.
        ASSERT_NE(control->GetHandle(), before) << "the window was not made anew";
        look("made anew");
    }
}
