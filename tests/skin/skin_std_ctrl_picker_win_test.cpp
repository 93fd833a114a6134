// The date-time pickers' skinned up-down on a main form that its engine skins as the programs'
// forms are skinned, read from the screen: a real press shows the held half in the skin's down
// colour and the release (or the mouse taken away) gives the normal look back, at more than one
// size; a disabled picker's arrows have the disabled look, and follow the picker when it is
// enabled or disabled while skinned; a picker whose window is made anew looks as one made that
// way. Real mouse input: runs alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "classlib/gui/application.h"
#include "classlib/gui/date_time_picker.h"
#include "classlib/gui/forms.h"
#include "skin/skin_engine_win.h"
#include "skin/skin_keys.h"
#include "skin/skin_std_ctrl_picker_win.h"
#include "skin/skin_std_ctrl_range_win.h"
#include "tests/skin/support/skin_test_support.h"
#include "tests/support/tempdir.h"

namespace {

const auto* kEnv = ::testing::AddGlobalTestEnvironment(new TSkinGuiEnvironment);

// One picker with up-down buttons: a time picker or a date picker in up-down mode, of a size.
struct TPickerCase {
    const char* Name;
    TDateTimeKind Kind;
    int Width, Height;
};
const TPickerCase kPickers[] = {
    {"time, 160 x 24", dtkTime, 160, 24},
    {"time, 220 x 40", dtkTime, 220, 40},
    {"date up-down, 160 x 24", dtkDate, 160, 24},
    {"date up-down, 220 x 40", dtkDate, 220, 40},
};

// A main form holding one picker of each case, loaded with its engine and shown as the
// programs' main forms are; the pickers given as enabled or not before the skin sees them.
struct TPickerForm {
    explicit TPickerForm(bool enabled) : Form(new TForm(nullptr)) {
        Form->SetBounds(200, 100, 420, 300);
        int top = 10;
        for (const TPickerCase& c : kPickers) {
            auto* picker = new TDateTimePicker(Form.get());
            picker->SetParent(Form.get());
            picker->SetBounds(10, top, c.Width, c.Height);
            picker->SetKind(c.Kind);
            if (c.Kind == dtkDate) picker->SetDateMode(dmUpDown);
            picker->SetEnabled(enabled);
            Pickers.push_back(picker);
            top += c.Height + 12;
        }
        const std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
        Form->BeginLoading();
        Engine = new TlumSkinEngine(Form.get());
        Engine->SetActive(true);
        Engine->ReadSkinData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        Form->FinishLoading();
        Form->Show();
        HWND h = Form->GetHandle();
        SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        SetForegroundWindow(h);
        MoveTo(POINT{1000, 760});
        ProcessMessagesAWhile();
    }
    // The skin's up-down over the picker's native one.
    static TlumSkinInternalUpDown* UpDownOf(TDateTimePicker* picker) {
        for (int i = 0; i < picker->ComponentCount(); ++i)
            if (auto* u = dynamic_cast<TlumSkinInternalUpDown*>(picker->GetComponent(i))) return u;
        return nullptr;
    }
    std::unique_ptr<TForm> Form;
    TlumSkinEngine* Engine;
    std::vector<TDateTimePicker*> Pickers;
};

COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

// A point inside a button, off its border and its arrow.
POINT Inside(const TRect& r) { return POINT{r.Left + 2, r.Top + 2}; }

// The arrow looks that a button's inside shows: black pixels (enabled) and grey ones with their
// white shadow (disabled).
struct TArrowInk {
    int Black = 0, Grey = 0, White = 0;
};
TArrowInk InkIn(HWND wnd, const TRect& r) {
    TArrowInk ink;
    HDC dc = GetDC(wnd);
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
        for (int x = r.Left + 1; x < r.Right - 1; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            ink.Black += c == RGB(0, 0, 0);
            ink.Grey += c == RGB(128, 128, 128);
            ink.White += c == RGB(255, 255, 255);
        }
    ReleaseDC(wnd, dc);
    return ink;
}

void ExpectLook(HWND wnd, const TRect& button, bool enabled, const std::string& what) {
    const TArrowInk ink = InkIn(wnd, button);
    if (enabled) {
        EXPECT_GT(ink.Black, 0) << what << ": no enabled arrow";
        EXPECT_EQ(ink.Grey, 0) << what;
    } else {
        EXPECT_EQ(ink.Black, 0) << what << ": an enabled arrow";
        EXPECT_GT(ink.Grey, 0) << what;
        EXPECT_GT(ink.White, 0) << what;
    }
}

}  // namespace

// Each half of each picker's up-down, pressed with the real mouse: held it shows the down
// colour (the other half not); released, or with the mouse taken from it while held (as when a
// window of the program takes it), both halves show the form colour again; and the press reached
// the picker's own up-down, which stepped the field clicked before.
TEST(SkinPickerUpDown, RealPressAndReleaseGiveTheNormalLookBack) {
    TPickerForm f(true);
    const COLORREF down = Rgb(f.Engine->GetSkinColor(SKIN2_TOOLBARDOWNCOLOR));
    const COLORREF face = Rgb(f.Engine->GetFormColor());
    ASSERT_NE(down, face);
    HWND form = f.Form->GetHandle();
    for (size_t i = 0; i < f.Pickers.size(); ++i) {
        TDateTimePicker* picker = f.Pickers[i];
        ASSERT_EQ(SendMessageA(picker->GetHandle(), WM_SKIN_QUERY, 0, 0), 1) << kPickers[i].Name;
        TlumSkinInternalUpDown* upDown = TPickerForm::UpDownOf(picker);
        ASSERT_NE(upDown, nullptr) << kPickers[i].Name;
        HWND wnd = upDown->GetHandle();
        ASSERT_TRUE(IsWindowVisible(wnd)) << kPickers[i].Name;
        ASSERT_EQ(SendMessageA(wnd, WM_SKIN_QUERY, 0, 0), 1) << kPickers[i].Name;
        TRect first, second;
        TlumSkinUpDown::ButtonRects(upDown->GetWidth(), upDown->GetHeight(), true, first, second);
        for (bool upper : {true, false})
            for (bool taken : {false, true}) {
                const std::string name = std::string(kPickers[i].Name) + (upper ? ", up" : ", down") +
                                         (taken ? ", mouse taken" : ", released");
                const TRect held = upper ? first : second, other = upper ? second : first;
                // The user's way: a field clicked first (the picker steps the field it has selected).
                MoveTo(ScreenPoint(picker->GetHandle(), 12, picker->GetClientHeight() / 2));
                Press();
                Release();
                const TDateTime before = picker->GetDateTime();
                MoveTo(ScreenPoint(wnd, held.Left + held.Width() / 2, held.Top + held.Height() / 2));
                Press(60);
                EXPECT_EQ(ClientPixel(wnd, Inside(held).x, Inside(held).y), down) << name;
                EXPECT_EQ(ClientPixel(wnd, Inside(other).x, Inside(other).y), face) << name;
                if (taken) {
                    SetCapture(form);
                    Pump(60);
                    EXPECT_EQ(ClientPixel(wnd, Inside(held).x, Inside(held).y), face) << name << ": still drawn held";
                }
                Release(60);
                if (taken) ReleaseCapture();
                Pump(60);
                EXPECT_EQ(ClientPixel(wnd, Inside(held).x, Inside(held).y), face) << name << ": still drawn held";
                EXPECT_EQ(ClientPixel(wnd, Inside(other).x, Inside(other).y), face) << name;
                EXPECT_NE(picker->GetDateTime(), before) << name << ": the picker did not step";
                // Away from the control the look stays normal.
                MoveTo(POINT{1000, 760}, 60);
                EXPECT_EQ(ClientPixel(wnd, Inside(held).x, Inside(held).y), face) << name;
            }
    }
}

// A picker disabled before it is skinned, or while it is, draws its arrows grey with a white
// shadow; enabled again, black. The enabled state is the picker's, not the up-down's own.
TEST(SkinPickerUpDown, ArrowsFollowThePickersEnabledState) {
    for (bool enabledAtStart : {false, true}) {
        TPickerForm f(enabledAtStart);
        for (bool enabled : {enabledAtStart, !enabledAtStart, enabledAtStart}) {
            for (TDateTimePicker* picker : f.Pickers) picker->SetEnabled(enabled);
            ProcessMessagesAWhile();
            for (size_t i = 0; i < f.Pickers.size(); ++i) {
                const std::string name = std::string(kPickers[i].Name) + (enabledAtStart ? ", enabled at start" : ", disabled at start") +
                                         (enabled ? ", now enabled" : ", now disabled");
                TlumSkinInternalUpDown* upDown = TPickerForm::UpDownOf(f.Pickers[i]);
                ASSERT_NE(upDown, nullptr) << name;
                HWND wnd = upDown->GetHandle();
                TRect first, second;
                TlumSkinUpDown::ButtonRects(upDown->GetWidth(), upDown->GetHeight(), true, first, second);
                ExpectLook(wnd, first, enabled, name + ", up");
                ExpectLook(wnd, second, enabled, name + ", down");
            }
        }
    }
}

// What may happen to a picker while a half of its up-down is held with the real mouse, on a
// form with pickers beside it: disabled (the arrows turn grey at once, the release gives the
// normal look back), destroyed (the release finds nothing of it, the other pickers still work)
// or its engine freed (the native up-down is back, unhooked, and steps the picker by itself).
TEST(SkinPickerUpDown, WhatHappensWhileAHalfIsHeld) {
    enum TWhile { wDisabled, wDestroyed, wEngineFreed };
    const struct {
        const char* Name;
        TWhile What;
    } kRows[] = {{"disabled", wDisabled}, {"destroyed", wDestroyed}, {"engine freed", wEngineFreed}};
    for (const auto& row : kRows)
        for (size_t i = 0; i < std::size(kPickers); ++i) {
            const std::string name = std::string(row.Name) + ", " + kPickers[i].Name;
            TPickerForm f(true);
            const COLORREF face = Rgb(f.Engine->GetFormColor());
            TDateTimePicker* picker = f.Pickers[i];
            TlumSkinInternalUpDown* upDown = TPickerForm::UpDownOf(picker);
            ASSERT_NE(upDown, nullptr) << name;
            HWND wnd = upDown->GetHandle();
            HWND native = FindWindowExA(picker->GetHandle(), nullptr, "msctls_updown32", nullptr);
            if (native == wnd) native = FindWindowExA(picker->GetHandle(), native, "msctls_updown32", nullptr);
            ASSERT_NE(native, nullptr) << name;
            TRect first, second;
            TlumSkinUpDown::ButtonRects(upDown->GetWidth(), upDown->GetHeight(), true, first, second);
            MoveTo(ScreenPoint(wnd, first.Left + first.Width() / 2, first.Top + first.Height() / 2));
            Press(60);
            ASSERT_EQ(GetCapture(), native) << name;
            switch (row.What) {
            case wDisabled:
                picker->SetEnabled(false);
                Pump(60);
                ExpectLook(wnd, first, false, name + ", held");
                Release(60);
                EXPECT_EQ(ClientPixel(wnd, Inside(first).x, Inside(first).y), face) << name << ": still drawn held";
                ExpectLook(wnd, first, false, name + ", released");
                ExpectLook(wnd, second, false, name + ", released");
                break;
            case wDestroyed: {
                delete picker;
                f.Pickers.erase(f.Pickers.begin() + static_cast<std::ptrdiff_t>(i));
                Pump(60);
                EXPECT_FALSE(IsWindow(native)) << name;
                Release(60);
                EXPECT_EQ(GetCapture(), nullptr) << name;
                // A neighbour's up-down still lets go after a press.
                TlumSkinInternalUpDown* other = TPickerForm::UpDownOf(f.Pickers[0]);
                ASSERT_NE(other, nullptr) << name;
                HWND otherWnd = other->GetHandle();
                MoveTo(ScreenPoint(otherWnd, first.Left + first.Width() / 2, first.Top + first.Height() / 2));
                Press(60);
                Release(60);
                EXPECT_EQ(ClientPixel(otherWnd, Inside(first).x, Inside(first).y), face) << name << ": neighbour drawn held";
                break;
            }
            case wEngineFreed: {
                delete f.Engine;
                f.Engine = nullptr;
                Pump(60);
                EXPECT_EQ(TPickerForm::UpDownOf(picker), nullptr) << name;
                EXPECT_TRUE(IsWindowVisible(native)) << name;
                Release(60);
                EXPECT_EQ(GetCapture(), nullptr) << name;
                // The native up-down alone steps the picker: a press and release of its own.
                MoveTo(ScreenPoint(picker->GetHandle(), 12, picker->GetClientHeight() / 2));
                Press();
                Release();
                const TDateTime before = picker->GetDateTime();
                RECT r;
                GetClientRect(native, &r);
                MoveTo(ScreenPoint(native, r.right / 2, r.bottom / 4));
                Press(60);
                Release(60);
                EXPECT_NE(picker->GetDateTime(), before) << name << ": the native up-down did not step";
                break;
            }
            }
            MoveTo(POINT{1000, 760});
        }
}

namespace {

// What a picker is made as: the three settings that make its window anew when they change.
struct TPickerShape {
    TDateTimeKind Kind;
    TDTDateMode Mode;
    TDTDateFormat Format;
};

void Shape(TDateTimePicker* picker, const TPickerShape& shape) {
    picker->SetKind(shape.Kind);
    picker->SetDateMode(shape.Mode);
    picker->SetDateFormat(shape.Format);
}

}  // namespace

// A skinned picker whose window is made anew (its date format, kind or date mode set while the
// form is on screen) shows on screen exactly what a picker made that way from the start shows
// beside it: the skin's up-down or drop-down button where it should be, and nothing of the native
// up-down, at two sizes. The native up-down stays hidden.
TEST(SkinPickerUpDown, RecreatedPickerLooksAsOneMadeThatWay) {
    const TPickerShape timeShort{dtkTime, dmComboBox, dfShort}, timeLong{dtkTime, dmComboBox, dfLong},
        comboShort{dtkDate, dmComboBox, dfShort}, comboLong{dtkDate, dmComboBox, dfLong},
        upDownShort{dtkDate, dmUpDown, dfShort}, upDownLong{dtkDate, dmUpDown, dfLong};
    const struct {
        const char* Name;
        TPickerShape From, To;
    } kRows[] = {
        {"date format, time picker", timeShort, timeLong},
        {"date format, date up-down", upDownShort, upDownLong},
        {"date format, date combo", comboShort, comboLong},
        {"kind, date combo to time", comboShort, timeShort},
        {"kind, time to date combo", timeShort, comboShort},
        {"date mode, combo to up-down", comboShort, upDownShort},
        {"date mode, up-down to combo", upDownShort, comboShort},
    };
    const TDateTime when = EncodeDate(2021, 3, 14) + EncodeTime(15, 9, 26, 0);
    for (const SIZE size : {SIZE{160, 24}, SIZE{220, 40}}) {
        std::vector<std::pair<TDateTimePicker*, TDateTimePicker*>> pairs;   // changed, made so
        TProgramForm f(RECT{150, 20, 700, 20 + 80 + static_cast<LONG>(std::size(kRows)) * (size.cy + 10)},
                       [&](TForm* form) {
                           int top = 10;
                           for (const auto& row : kRows) {
                               std::pair<TDateTimePicker*, TDateTimePicker*> pair;
                               for (auto** picker : {&pair.first, &pair.second}) {
                                   *picker = new TDateTimePicker(form);
                                   (*picker)->SetParent(form);
                                   (*picker)->SetBounds(picker == &pair.first ? 10 : 260, top, size.cx, size.cy);
                               }
                               Shape(pair.first, row.From);
                               Shape(pair.second, row.To);
                               pairs.push_back(pair);
                               top += size.cy + 10;
                           }
                       });
        MoveTo(POINT{1000, 760});
        for (size_t i = 0; i < pairs.size(); ++i) Shape(pairs[i].first, kRows[i].To);
        for (const auto& pair : pairs) {
            pair.first->SetDateTime(when);
            pair.second->SetDateTime(when);
        }
        RedrawWindow(f.Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        ProcessMessagesAWhile();
        for (size_t i = 0; i < pairs.size(); ++i) {
            const std::string name = std::string(kRows[i].Name) + ", " + std::to_string(size.cx) + " x " +
                                     std::to_string(size.cy);
            TDateTimePicker* changed = pairs[i].first;
            ASSERT_EQ(SendMessageA(changed->GetHandle(), WM_SKIN_QUERY, 0, 0), 1) << name;
            HWND native = FindWindowExA(changed->GetHandle(), nullptr, "msctls_updown32", nullptr);
            if (TlumSkinInternalUpDown* ours = TPickerForm::UpDownOf(changed))
                if (native == ours->GetHandleIfAllocated())
                    native = FindWindowExA(changed->GetHandle(), native, "msctls_updown32", nullptr);
            if (native) {
                EXPECT_FALSE(IsWindowVisible(native)) << name << ": the native up-down shows";
            }
            const std::vector<COLORREF> shown = ScreenPixels(changed->GetHandle());
            const std::vector<COLORREF> madeSo = ScreenPixels(pairs[i].second->GetHandle());
            ASSERT_EQ(shown.size(), madeSo.size()) << name;
            size_t differ = 0;
            for (size_t p = 0; p < shown.size(); ++p) differ += shown[p] != madeSo[p];
            EXPECT_EQ(differ, 0u) << name;
        }
    }
}
