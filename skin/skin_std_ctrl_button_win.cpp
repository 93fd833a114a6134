/*
 * Skins push buttons, check boxes and radio buttons by watching their messages and painting over
 * them from skin bitmaps. BeforeMessage decides which messages the control still gets (true lets a
 * message through; false keeps it back, with any result set here). AfterMessage reacts once the
 * control has seen a message, and Paint draws a cell cut from the skin's strip. A push button
 * tracks its own press: MouseDown arms it and takes the mouse, moves and capture changes update
 * the pressed look, and MouseUp clicks only for a release inside. Check boxes and radio buttons
 * save their font colour in SaveOriginal so that ApplySkinColours can put it back when the skin is
 * off.
 */
#include "skin/skin_std_ctrl_button_win.h"

#include <windowsx.h>

#include <algorithm>
#include <memory>

#include "classlib/gui/button_controls.h"
#include "classlib/gui/forms.h"
#include "classlib/gui/standard_controls.h"
#include "skin/skin_registry_win.h"
#include "skin/skin_utils_win.h"

namespace {

// Draws the glyph cell over the control's colour, beside the text as the alignment puts it.
void PaintGlyph(TlumSkinControlVCL* skin, TControl* control, TBitmap* glyph, TAlignment alignment) {
    // Nothing is drawn for an empty glyph, for instance when the skin gave no slice.
    if (glyph->Empty()) return;
    TBitmap buffer;
    buffer.SetPixelFormat(pf24bit);
    // The buffer is never smaller than 13 by 13 and is filled with the control's colour first, so
    // the glyph's keyed pixels and any margin around a smaller glyph show that colour.
    buffer.SetSize(std::max(glyph->GetWidth(), 13), std::max(glyph->GetHeight(), 13));
    FillRectColor(buffer.GetCanvas(), TRect(0, 0, buffer.GetWidth(), buffer.GetHeight()), control->GetColor());
    buffer.GetCanvas()->Draw(0, 0, glyph);
    const bool rightToLeft = control->GetBiDiMode() == bdRightToLeft;
    // Right-justified text, or left-justified text in a right-to-left control, puts the box at the
    // left edge; every other case puts it at the right.
    const bool boxLeft = (alignment == taRightJustify && !rightToLeft) || (alignment == taLeftJustify && rightToLeft);
    // For example, a control 120 wide with a 13-wide glyph on the right gives x = 120 - 13 - 1 =
    // 106.
    const int x = boxLeft ? 0 : control->GetWidth() - glyph->GetWidth() - 1;
    // The glyph is centred vertically: a client height of 17 and a glyph height of 13 give y = 2.
    const int y = (control->GetClientHeight() - glyph->GetHeight()) / 2;
    skin->PaintBitmapAt(&buffer, TPoint(x, y));
}

// A new 24-bit bitmap whose fixed transparent colour is the skin's, with transparency switched on
// only when asked.
std::unique_ptr<TBitmap> GlyphBitmap(const TlumSkinControl* skin, bool transparent) {
    auto glyph = std::make_unique<TBitmap>();
    glyph->SetPixelFormat(pf24bit);
    glyph->SetTransparentMode(tmFixed);
    glyph->SetTransparentColor(SkinTransparentColor(skin));
    glyph->SetTransparent(transparent);
    return glyph;
}

// The skinned font colour while the skin is on (unless the engine keeps designed colours).
void ApplyFontColour(TlumSkinControl* skin, TControl* control, TColor original) {
    if (!control) return;
    TlumSkinEngineIntf* engine = skin->GetEngine();
    // The skin's font colour is used only with an engine whose skin is on and which does not keep
    // designed colours; otherwise the colour saved by SaveOriginal goes back.
    const bool skinned = engine && engine->IsSkinActive() && !SkinNoChangeButtonsFontColor(skin);
    control->GetFont()->SetColor(skinned ? SkinColor(skin, SKIN2_CONTROLFONTCOLOR) : original);
}

}  // namespace

// ---- push buttons

void TlumSkinButton::SaveOriginal() {
    TlumSkinControlVCL::SaveOriginal();
    // A newly skinned button starts with no mouse press, key press or release recorded.
    FMouseArmed = FKeyArmed = FReleasedInside = false;
}

void TlumSkinButton::Restore() {
    TWinControl* button = GetWinControl();
    // The mouse is let go only if this button armed a press and still holds the capture, so
    // another window's capture is left alone.
    if (FMouseArmed && button && GetCapture() == button->GetHandleIfAllocated()) ReleaseCapture();
    FMouseArmed = false;
    TlumSkinControlVCL::Restore();
}

bool TlumSkinButton::BeforeMessage(TMessage& m) {
    switch (m.Msg) {
    // Enter and Space key-downs are kept from the control so the native button does not act on
    // them; Enter clicks in AfterMessage and Space in KeyUp.
    case WM_KEYDOWN: return m.WParam != VK_RETURN && m.WParam != VK_SPACE;
    case BM_CLICK:
        // A click the program (or another program) asks for: no mouse, so no activation rule.
        m.Result = 0;
        // A disabled control ignores the click, and the message is never passed on, so one request
        // gives at most one click.
        if (GetControl() && GetControl()->GetEnabled()) Click();   // may free this skin
        return false;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A press is kept from the control and only shows the pressed look here.
        FMouseState |= msPressed;
        Repaint();
        return false;
    case WM_LBUTTONUP: {
        TControl* control = GetControl();
        // The release's client coordinates decide whether MouseUp clicks; a release dragged off
        // the button, at x = -3 for example, records false. The message still goes on to the
        // control.
        FReleasedInside = control && control->GetClientRect().Contains(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
        return true;
    }
    case WM_MOUSEMOVE:
        // While a press is held (the mouse is captured) the pressed look follows the cursor.
        if (FMouseArmed && GetControl()) {
            const bool inside = GetControl()->GetClientRect().Contains(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
            // Only msPressed follows the cursor, and the other bits of FMouseState stay as they
            // are; the button is repainted only when the state changes.
            const uint8_t state = inside ? (FMouseState | msPressed) : (FMouseState & ~msPressed);
            if (state != FMouseState) {
                FMouseState = state;
                Repaint();
            }
        }
        return true;
    case WM_CAPTURECHANGED:
        // LParam names the window that gains the capture; losing it to any other window ends the
        // armed press without a click.
        if (FMouseArmed && reinterpret_cast<HWND>(m.LParam) != GetControlHandle()) {
            FMouseArmed = false;
            FMouseState &= static_cast<uint8_t>(~msPressed);
            Repaint();
        }
        return true;
    case WM_KILLFOCUS:
    case CM_GOTFOCUS:
    case CM_LOSTFOCUS: Repaint(); return false;
    // Erasing is swallowed because Paint fills the whole client area itself.
    case WM_ERASEBKGND: m.Result = 1; return false;
    case WM_PAINT: {
        // The scope on the control's handle spans the repaint, and the control's own painting is
        // skipped.
        TSkinPaintScope paint(GetControlHandle());
        Repaint();
        m.Result = 0;
        return false;
    }
    default: return true;
    }
}

void TlumSkinButton::AfterMessage(TMessage& m) {
    TlumSkinControlVCL::AfterMessage(m);
    if (m.Msg == WM_SETFOCUS) Repaint();
    if (m.Msg == WM_LBUTTONDBLCLK) MouseDown();   // the second press of a double click
    // Enter clicks on its character message.
    if (m.Msg == WM_CHAR && m.WParam == VK_RETURN) {
        // The pressed look is dropped and painted before the click runs.
        FMouseState &= static_cast<uint8_t>(~msPressed);
        Repaint();
        Click();   // last step: the click may free this skin
    }
}

void TlumSkinButton::Click() {
    if (TControl* control = GetControl()) control->Click();
}

void TlumSkinButton::MouseDown() {
    auto* button = GetWinControl();
    TCustomForm* form = button ? GetParentForm(button) : nullptr;
    // A press on a form that is not active neither focuses the button nor arms it, so MouseUp will
    // not click.
    if (!form || !IsFormActive(form)) return;
    if (button->CanFocus() && button->GetEnabled() && button->GetVisible()) {
        // A focus failure is swallowed, and the press still arms.
        try {
            button->SetFocus();
        } catch (...) {
        }
    }
    // The capture keeps releases and moves coming here while the cursor is off the button.
    if (HWND wnd = button->GetHandleIfAllocated()) SetCapture(wnd);
    FMouseArmed = true;
}

void TlumSkinButton::MouseUp() {
    // A click needs both an armed press and a release inside; the press is disarmed and the
    // capture released before Click, because the click may free this skin.
    const bool click = FMouseArmed && FReleasedInside;
    FMouseArmed = false;
    TWinControl* button = GetWinControl();
    if (button && GetCapture() == button->GetHandleIfAllocated()) ReleaseCapture();
    if (click) Click();
}

void TlumSkinButton::KeyDown(int) { FKeyArmed = true; }

void TlumSkinButton::KeyUp(int key) {
    const bool armed = FKeyArmed;
    FKeyArmed = false;
    TWinControl* button = GetWinControl();
    // Space clicks only after a key-down armed it, on a focused, enabled button while the skin is
    // on; any other key-up only disarms.
    if (key != VK_SPACE || !armed || !button || !button->Focused() || !button->GetEnabled() || !FEngine ||
        !FEngine->IsSkinActive())
        return;
    FMouseState &= static_cast<uint8_t>(~msPressed);
    Repaint();
    Click();
}

void TlumSkinButton::Paint() {
    TControl* control = GetControl();
    // Nothing is painted before the window exists or at zero width or height.
    if (!control || !GetControlHandle()) return;
    const int width = control->GetWidth(), height = control->GetHeight();
    if (width <= 0 || height <= 0) return;
    const TRect client = control->GetClientRect();
    const bool transparent = SkinBool(this, SKIN2_BUTTONTRANS);
    TBitmap slice;
    TBitmap buffer;
    buffer.SetPixelFormat(pf24bit);
    buffer.SetSize(width, height);
    // The form colour goes down first, so the slice's keyed pixels show it behind the button.
    FillRectColor(buffer.GetCanvas(), client, SkinFormColor(this));
    // The strip has 3 cells: cell 3 when pressed, 2 when hot, 1 otherwise; pressed wins over hot.
    const int index = (FMouseState & msPressed) ? 3 : (FMouseState & msHot) ? 2 : 1;
    if (SkinBitmapPart(this, SKIN2_BUTTON, &slice, index, 3))
        DrawNinePart(&slice, buffer.GetCanvas(), client, SkinTransparentColor(this), transparent);
    auto* button = GetWinControl();
    if (button && button->Focused()) {
        const int shift = (FMouseState & msPressed) ? 1 : 0;
        buffer.GetCanvas()->GetBrush()->SetStyle(bsSolid);
        // The focus rectangle sits 5 pixels inside the edge and moves one pixel right and down
        // with the pressed face.
        buffer.GetCanvas()->DrawFocusRect(client.Inflate(-5, -5).Offset(shift, shift));
    }
    if (!SkinNoChangeButtonsFontColor(this)) control->GetFont()->SetColor(SkinColor(this, SKIN2_BUTTONFONTCOLOR));
    PaintBitmapAndText(&buffer, control->GetCaption(), client, control->GetFont());
}

// ---- check boxes

int TlumSkinCheckBox::Cell(uint8_t state, bool enabled) {
    // The strip has 6 cells: checked 1, grayed 2, unchecked 3, and each disabled state 3 further
    // on, so a disabled grayed box uses 5.
    const int cell = state == cbChecked ? 1 : state == cbGrayed ? 2 : 3;
    return enabled ? cell : cell + 3;
}

void TlumSkinCheckBox::SaveOriginal() {
    TlumSkinControlVCL::SaveOriginal();
    // The colour the control has when the skin attaches is the one ApplyFontColour restores.
    if (TControl* control = GetControl()) FOriginalFontColor = control->GetFont()->GetColor();
}

void TlumSkinCheckBox::ApplySkinColours() {
    TlumSkinControlVCL::ApplySkinColours();
    ApplyFontColour(this, GetControl(), FOriginalFontColor);
}

void TlumSkinCheckBox::AfterMessage(TMessage& m) {
    TlumSkinControlVCL::AfterMessage(m);
    // The control draws its own glyph when it is pushed or let go (a held press dragged off or
    // back on): the skin's goes over it again.
    if (m.Msg == BM_SETCHECK || m.Msg == BM_SETSTATE || m.Msg == WM_LBUTTONDBLCLK) Repaint();
}

void TlumSkinCheckBox::Paint() {
    auto* box = dynamic_cast<TCustomCheckBox*>(GetControl());
    if (!box || !GetControlHandle()) return;
    auto glyph = GlyphBitmap(this, SkinBool(this, SKIN2_CHECKBOXTRANS));
    // The cell follows the box's state and enabled flag; nothing is drawn when the skin has no
    // such part.
    if (SkinBitmapPart(this, SKIN2_CHECKBOX, glyph.get(), Cell(box->GetState(), box->GetEnabled()), 6))
        PaintGlyph(this, box, glyph.get(), box->GetAlignment());
}

// ---- radio buttons

int TlumSkinRadioButton::Cell(bool checked, bool enabled) {
    // The strip has 4 cells: checked 1, unchecked 2, and each disabled state 2 further on, so a
    // disabled unchecked button uses 4.
    const int cell = checked ? 1 : 2;
    return enabled ? cell : cell + 2;
}

void TlumSkinRadioButton::SaveOriginal() {
    TlumSkinControlVCL::SaveOriginal();
    if (TControl* control = GetControl()) FOriginalFontColor = control->GetFont()->GetColor();
}

void TlumSkinRadioButton::ApplySkinColours() {
    TlumSkinControlVCL::ApplySkinColours();
    ApplyFontColour(this, GetControl(), FOriginalFontColor);
}

bool TlumSkinRadioButton::BeforeMessage(TMessage& m) {
    switch (m.Msg) {
    case WM_LBUTTONDBLCLK:
        if (TControl* control = GetControl()) {
            // The double click goes straight to the OnDblClick handler and is kept from the
            // control.
            if (control->OnDblClick) control->OnDblClick(control);
        }
        return false;
    case WM_ERASEBKGND: m.Result = 1; return false;
    default: return true;
    }
}

void TlumSkinRadioButton::AfterMessage(TMessage& m) {
    TlumSkinControlVCL::AfterMessage(m);
    if (m.Msg == BM_SETCHECK || m.Msg == BM_SETSTATE) Repaint();   // as the check box's
}

void TlumSkinRadioButton::Paint() {
    auto* radio = dynamic_cast<TRadioButton*>(GetControl());
    if (!radio || !GetControlHandle()) return;
    auto glyph = GlyphBitmap(this, SkinBool(this, SKIN2_RADIOBUTTONTRANS));
    if (!SkinBitmapPart(this, SKIN2_RADIOBUTTON, glyph.get(), Cell(radio->GetChecked(), radio->GetEnabled()), 4)) return;
    // Whatever the skin's transparency flag says, the radio glyph is drawn with its fixed colour
    // keyed out.
    glyph->SetTransparent(true);
    PaintGlyph(this, radio, glyph.get(), radio->GetAlignment());
}
