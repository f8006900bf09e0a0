#pragma once

#include <windows.h>

namespace tesmora {

// The face of an owner-drawn push button that shows a picture with its
// caption along the bottom. One colour of the picture is left out, so the
// button face shows through it.
class PictureButton {
public:
    PictureButton(HBITMAP picture, COLORREF transparent);
    ~PictureButton();
    PictureButton(const PictureButton&) = delete;
    PictureButton& operator=(const PictureButton&) = delete;

    // Call from the parent's WM_DRAWITEM for this button.
    void Draw(const DRAWITEMSTRUCT& item) const;
    // Call on WM_THEMECHANGED, and once the button exists.
    void UpdateTheme(HWND button);

private:
    HBITMAP picture_;
    COLORREF transparent_;
    SIZE size_{};
    void* theme_ = nullptr;  // HTHEME; none when visual styles are off
};

}  // namespace tesmora
