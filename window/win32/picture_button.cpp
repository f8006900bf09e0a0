/*
 * Paints an owner-drawn button in layers: the frame, the picture centred on it, the outlined
 * caption, then the focus rectangle. The constructor measures the bitmap once, and UpdateTheme
 * keeps the theme handle that decides which of two frames Draw uses. Until UpdateTheme has run, or
 * while visual styles are off, that handle is null and the classic frame is drawn.
 */
#include "picture_button.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <string>

#include "dpi.h"

namespace tesmora {

// Takes over the bitmap, which the destructor deletes, so the caller must not. With a null picture
// the size stays zero and Draw shows only frame and caption.
PictureButton::PictureButton(HBITMAP picture, COLORREF transparent)
    : picture_(picture), transparent_(transparent) {
    BITMAP info{};
    if (picture_ && GetObjectW(picture_, sizeof info, &info)) size_ = {info.bmWidth, info.bmHeight};
}

PictureButton::~PictureButton() {
    if (theme_) CloseThemeData(static_cast<HTHEME>(theme_));
    if (picture_) DeleteObject(picture_);
}

void PictureButton::UpdateTheme(HWND button) {
    // The old handle is closed first, since the next line overwrites it.
    if (theme_) CloseThemeData(static_cast<HTHEME>(theme_));
    theme_ = IsThemeActive() ? OpenThemeData(button, L"BUTTON") : nullptr;
}

void PictureButton::Draw(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool disabled = item.itemState & ODS_DISABLED;
    RECT whole = item.rcItem;
    RECT face = whole;

    if (theme_) {
        const auto theme = static_cast<HTHEME>(theme_);
        const int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : PBS_NORMAL;
        // Rounded or see-through frame parts don't cover what lies behind them, so the parent's
        // background goes down first.
        if (IsThemeBackgroundPartiallyTransparent(theme, BP_PUSHBUTTON, state))
            DrawThemeParentBackground(item.hwndItem, dc, &whole);
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &whole, nullptr);
        GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, state, &whole, &face);
    } else {
        DrawFrameControl(dc, &whole, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
        InflateRect(&face, -GetSystemMetrics(SM_CXEDGE), -GetSystemMetrics(SM_CYEDGE));
        // A pressed classic button moves its contents down and right.
        if (pressed) OffsetRect(&face, 1, 1);
    }

    // The saved state brings back the clip region, text colour and background mode before the
    // focus rectangle is drawn.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, face.left, face.top, face.right, face.bottom);
    if (picture_) {
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, picture_);
        // A picture larger than the face gets a negative offset and is cropped evenly by the clip:
        // 120 wide on a face of 100 starts 10 to the left.
        const int x = face.left + (face.right - face.left - size_.cx) / 2;
        const int y = face.top + (face.bottom - face.top - size_.cy) / 2;
        TransparentBlt(dc, x, y, size_.cx, size_.cy, source, 0, 0, size_.cx, size_.cy, transparent_);
        // A bitmap still selected into a DC can't be deleted, so it is taken out here.
        SelectObject(source, old);
        DeleteDC(source);
    }

    const int length = GetWindowTextLengthW(item.hwndItem);
    std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(item.hwndItem, caption.data(), length + 1);
    caption.resize(static_cast<std::size_t>(length));
    HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    UINT format = DT_CENTER | DT_BOTTOM | DT_SINGLELINE;
    if (item.itemState & ODS_NOACCEL) format |= DT_HIDEPREFIX;
    // The caption lies on the picture, whose colours are its own: in the
    // scheme's button text alone it can vanish (white on the picture's white
    // under high contrast). A ring in the button face colour round every
    // stroke keeps it readable on any picture, since every scheme makes
    // those two contrast.
    const int ring = std::max(1, (DpiForWindow(item.hwndItem) + 48) / 96);
    SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
    for (int dy = -ring; dy <= ring; ++dy) {
        for (int dx = -ring; dx <= ring; ++dx) {
            if (dx == 0 && dy == 0) continue;
            RECT shifted = face;
            OffsetRect(&shifted, dx, dy);
            DrawTextW(dc, caption.c_str(), length, &shifted, format);
        }
    }
    SetTextColor(dc, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    DrawTextW(dc, caption.c_str(), length, &face, format);
    SelectObject(dc, oldFont);
    RestoreDC(dc, saved);

    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = face;
        InflateRect(&focus, -1, -1);
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace tesmora
