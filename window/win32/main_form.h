#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string_view>

#include "main_form_description.h"
#include "picture_button.h"

namespace tesmora {

// The program's only window: four fields, their labels and units, and the
// button (or Esc) that writes both table files into the current directory.
// The message loop has to pass its messages through IsDialogMessageW, which
// gives the window its Tab order and turns Esc into a click on Command1.
class MainForm {
public:
    explicit MainForm(HINSTANCE instance);
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    HWND Handle() const { return window_; }
    // A control by its object name ("Text1", "Label3_3"); nullptr if none.
    HWND Control(std::string_view objectName) const;
    // The DPI the form is laid out for.
    int Dpi() const { return dpi_; }

    // Each control's ID is this plus its place in the form. IDOK and IDCANCEL
    // stay free for Enter and Esc.
    static constexpr int FirstControlId = 100;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void CreateControls();
    void ArrangeTabOrder();
    void Layout(int dpi);
    void Paint();
    void Command1_Click();

    HINSTANCE instance_;
    HWND window_ = nullptr;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    std::array<HWND, form::Controls.size()> controls_{};
    std::array<HFONT, form::Controls.size()> fonts_{};  // one per control, at dpi_
    HWND focus_ = nullptr;  // given back when the window is activated again
    HICON smallIcon_ = nullptr;
    HICON bigIcon_ = nullptr;
    HICON cornerPicture_ = nullptr;
    HBRUSH background_ = nullptr;
    HBRUSH fieldBackground_ = nullptr;
    std::unique_ptr<PictureButton> command1Face_;
};

}  // namespace tesmora
