/*
 * Provides the shared harness for the skin tests. It initialises the application, loads the
 * default skin file into engines on hidden or shown forms, feeds real mouse and keyboard input
 * through the system queue and reads back what the screen shows. Each input helper pumps messages
 * afterwards so windows react before the next step. ShownCells compares each cell of a skin bitmap
 * with the screen to tell which state a control draws. Host builds its engine once, on first call.
 */
#include "tests/skin/support/skin_test_support.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "classlib/gui/application.h"
#include "skin/program_skin_win.h"
#include "tests/support/tempdir.h"

void TSkinGuiEnvironment::SetUp() {
    // The application is initialised before the optional registration callback runs.
    Application->Initialize();
    if (FRegisterSkins) FRegisterSkins();
}

TSkinEngineHost::TSkinEngineHost() : Form(new TForm(nullptr)) {
    std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
    // The engine is made and configured between BeginLoading and FinishLoading, so the form
    // completes loading with the skin already read; this engine skins neither other forms nor
    // dialogs.
    Form->BeginLoading();
    Engine = new TlumSkinEngine(Form.get());
    Engine->SetActive(true);
    Engine->SetSkinAllForms(false);
    Engine->SetSkinDialogs(false);
    Engine->SetBuiltIn(true);
    Engine->ReadSkinData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    Form->FinishLoading();
}

TSkinEngineHost& Host() {
    // A function-local static: built on the first call and shared by every later test.
    static TSkinEngineHost host;
    return host;
}

TSkinnedMainForm::TSkinnedMainForm(int left, int top, int width, int height) : Form(new TForm(nullptr)) {
    std::string bytes = ReadWholeFile(SKIN_DEFAULT_FILE);
    Form->SetBounds(left, top, width, height);
    Form->BeginLoading();
    Engine = new TlumSkinEngine(Form.get());
    Engine->SetActive(true);
    Engine->ReadSkinData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    Form->FinishLoading();
    Form->Show();
}

TProgramForm::TProgramForm(const RECT& bounds, const std::function<void(TForm*)>& addControls)
    : Form(new TForm(nullptr)) {
    Form->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    if (addControls) addControls(Form.get());
    // The program's engine comes after the controls are added, then construction completes and the
    // form is shown.
    Engine = CreateProgramSkinEngine(Form.get());
    Form->AfterConstruction();
    Form->Show();
    HWND h = Form->GetHandle();
    // Topmost and foreground, so real input injected later lands on this form.
    SetWindowPos(h, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(h);
    ProcessMessagesAWhile();
}

void ProcessMessagesAWhile() {
    for (int i = 0; i < 5; ++i) {
        Application->ProcessMessages();
        Sleep(10);
    }
}

int FilesIn(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do {
        // The search lists "." and ".." as entries; they are skipped. With folder "C:\x\" the
        // pattern is "C:\x\*".
        if (std::string(data.cFileName) != "." && std::string(data.cFileName) != "..") ++count;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return count;
}

void PlayInput(const std::vector<std::function<void()>>& steps, int delayMs) {
    // Atomic because the input thread writes it while this thread polls it.
    std::atomic<bool> done{false};
    std::thread input([&] {
        for (const auto& step : steps) {
            step();
            Sleep(static_cast<DWORD>(delayMs));
        }
        done = true;
    });
    // This thread keeps handling messages so a modal loop started by an input step can run and be
    // ended by a later step.
    while (!done) {
        Application->ProcessMessages();
        Sleep(5);
    }
    input.join();
    ProcessMessagesAWhile();
}

void Pump(int ms) {
    const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    // The do-while drains the queue at least once, even for ms of 0.
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() < end);
}

void MoveTo(POINT screen, int settleMs) {
    SetCursorPos(screen.x, screen.y);
    // A zero-distance move is injected so the windows receive a mouse-move at the new cursor
    // position.
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Pump(settleMs);
}

void Press(int settleMs) {
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Pump(settleMs);
}

void Release(int settleMs) {
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    Pump(settleMs);
}

void Key(BYTE vk, bool down, int settleMs) {
    keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
    Pump(settleMs);
}

POINT ScreenPoint(HWND wnd, int x, int y) {
    POINT p{x, y};
    ClientToScreen(wnd, &p);
    return p;
}

COLORREF ClientPixel(HWND wnd, int x, int y) {
    HDC dc = GetDC(wnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(wnd, dc);
    return c;
}

std::vector<COLORREF> ScreenPixels(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    TBitmap shot(w, h);
    shot.SetPixelFormat(pf24bit);
    HDC screen = GetDC(nullptr);
    // The window rectangle includes the frame; pixels are read from this 24-bit copy, not the live
    // screen.
    BitBlt(shot.GetCanvas()->GetHandle(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    std::vector<COLORREF> pixels;
    pixels.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(GetPixel(shot.GetCanvas()->GetHandle(), x, y));
    return pixels;
}

std::vector<int> ShownCells(HWND wnd, int x0, int y0, TSkinBitmapKey key, int cells, TlumSkinEngine* engine) {
    if (!engine) engine = Host().Engine;
    const TColor trans = engine->Metrics().TransparentColor;
    HDC dc = GetDC(wnd);
    std::vector<int> shown;
    for (int k = 1; k <= cells; ++k) {
        TBitmap cell;
        engine->GetSkinBitmapPart(key, &cell, k, cells);
        // An empty cell never counts as shown.
        bool same = !cell.Empty();
        for (int y = 0; y < cell.GetHeight() && same; ++y)
            for (int x = 0; x < cell.GetWidth() && same; ++x) {
                const TColor c = cell.GetCanvas()->GetPixel(x, y);
                // Transparent pixels match anything; others must equal the screen after
                // ColorToRGB, so several cells can match one spot.
                same = c == trans || ColorToRGB(c) == GetPixel(dc, x0 + x, y0 + y);
            }
        if (same) shown.push_back(k);
    }
    ReleaseDC(wnd, dc);
    return shown;
}

bool Shows(const std::vector<int>& cells, int cell) { return std::find(cells.begin(), cells.end(), cell) != cells.end(); }

void TSkinFormTest::SetUp() {
    // Ensures the shared engine exists before the form appears.
    Host();
    Form = std::make_unique<TPlainTestForm>(FFormClass);
    // FBounds keeps width and height in its right and bottom fields, as the fixture's constructor
    // fills it.
    Form->SetBounds(FBounds.left, FBounds.top, FBounds.right, FBounds.bottom);
    Form->Show();
    if (FTopmost) SetWindowPos(Form->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(Form->GetHandle());
    Pump();
}
