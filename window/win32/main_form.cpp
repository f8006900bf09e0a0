#include "main_form.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "dpi.h"
#include "generate_tables.h"
#include "resource_ids.h"
#include "run_error.h"
#include "wide_text.h"

namespace tesmora {

namespace {

constexpr wchar_t ClassName[] = L"TesmoraMainForm";
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
// A tool window, yet the program's only one: keep its taskbar button.
constexpr DWORD ExStyle = WS_EX_TOOLWINDOW | WS_EX_APPWINDOW;

COLORREF ToColorRef(form::Colour colour) { return RGB(colour.red, colour.green, colour.blue); }

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

HFONT MakeFont(const form::Font& font, int dpi) {
    const int height = -static_cast<int>(std::lround(font.points * dpi / 72.0));
    return CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       Utf8ToWide(font.face).c_str());
}

SIZE TextSize(HWND window, HFONT font, const std::wstring& text) {
    SIZE size{};
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

bool TakesFocus(const form::Control& control) {
    return std::find(form::TabOrder.begin(), form::TabOrder.end(), control.ObjectName()) !=
           form::TabOrder.end();
}

void RegisterClassOnce(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    if (GetClassInfoExW(instance, ClassName, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The class keeps a brush of its own: it outlives any one window.
    windowClass.hbrBackground = CreateSolidBrush(ToColorRef(form::Background));
    windowClass.lpszClassName = ClassName;
    RegisterClassExW(&windowClass);
}

}  // namespace

MainForm::MainForm(HINSTANCE instance) : instance_(instance) {
    background_ = CreateSolidBrush(ToColorRef(form::Background));
    fieldBackground_ = CreateSolidBrush(ToColorRef(form::FieldBackground));
    RegisterClassOnce(instance_, &MainForm::WindowProc);

    const auto icon = [this](int size) {
        return static_cast<HICON>(
            LoadImageW(instance_, MAKEINTRESOURCEW(IDI_TESMORA), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    smallIcon_ = icon(GetSystemMetrics(SM_CXSMICON));
    bigIcon_ = icon(GetSystemMetrics(SM_CXICON));
    cornerPicture_ = icon(32);
    command1Face_ = std::make_unique<PictureButton>(
        static_cast<HBITMAP>(LoadImageW(instance_, MAKEINTRESOURCEW(IDB_COMMAND1), IMAGE_BITMAP, 0, 0,
                                        LR_CREATEDIBSECTION)),
        ToColorRef(form::PictureTransparent));

    window_ = CreateWindowExW(ExStyle, ClassName, Utf8ToWide(form::Caption).c_str(), Style, CW_USEDEFAULT,
                              CW_USEDEFAULT, 0, 0, nullptr, nullptr, instance_, this);
    if (!window_) return;
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));

    CreateControls();
    ArrangeTabOrder();
    Layout(DpiForWindow(window_));
    command1Face_->UpdateTheme(Control(form::CancelButton));

    focus_ = Control(form::TabOrder.front());
    SetFocus(focus_);
    // All of its text selected, as when Tab moves into a field: typing replaces it.
    SendMessageW(focus_, EM_SETSEL, 0, -1);
}

MainForm::~MainForm() {
    if (window_) DestroyWindow(window_);
    for (HFONT font : fonts_) {
        if (font) DeleteObject(font);
    }
    for (HICON icon : {smallIcon_, bigIcon_, cornerPicture_}) {
        if (icon) DestroyIcon(icon);
    }
    DeleteObject(background_);
    DeleteObject(fieldBackground_);
}

HWND MainForm::Control(std::string_view objectName) const {
    const form::Control* control = form::Find(objectName);
    return control ? controls_[static_cast<std::size_t>(control - form::Controls.data())] : nullptr;
}

void MainForm::CreateControls() {
    for (std::size_t k = 0; k < form::Controls.size(); ++k) {
        const form::Control& control = form::Controls[k];
        const wchar_t* className = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        switch (control.kind) {
        case form::Kind::Label:
            // Clipped by the controls above it, so it never paints over a field.
            style |= SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_CLIPSIBLINGS;
            break;
        case form::Kind::TextField:
            className = L"EDIT";
            style |= ES_CENTER | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case form::Kind::Button:
            className = L"BUTTON";
            style |= BS_OWNERDRAW;
            break;
        }
        if (TakesFocus(control)) style |= WS_TABSTOP;
        const auto id = static_cast<INT_PTR>(FirstControlId + static_cast<int>(k));
        HWND child = CreateWindowExW(exStyle, className, nullptr, style, 0, 0, 0, 0, window_,
                                     reinterpret_cast<HMENU>(id), instance_, nullptr);
        // An edit control caps its text at 30000 characters; 0 lifts the cap.
        if (control.kind == form::Kind::TextField) SendMessageW(child, EM_SETLIMITTEXT, 0, 0);
        SetWindowTextW(child, Utf8ToWide(control.text).c_str());
        controls_[k] = child;
    }
}

// Tab goes through the controls in their order in the window's child list,
// which is also the order from the top down. The labels go below the rest:
// a caption's box may reach into a field (Label2(1) does by design), and
// there the field is on top.
void MainForm::ArrangeTabOrder() {
    std::vector<HWND> order;
    for (std::string_view name : form::TabOrder) order.push_back(Control(name));
    for (HWND control : controls_) {
        if (std::find(order.begin(), order.end(), control) == order.end()) order.push_back(control);
    }
    HWND after = HWND_TOP;
    for (HWND control : order) {
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = control;
    }
}

// Places and sizes are in twips, so the form keeps its physical size at any
// DPI; fonts are in points and scale the same way.
void MainForm::Layout(int dpi) {
    dpi_ = dpi;
    const auto px = [dpi](int twips) { return form::TwipsToPixels(twips, dpi); };
    for (std::size_t k = 0; k < form::Controls.size(); ++k) {
        const form::Control& control = form::Controls[k];
        HWND child = controls_[k];
        HFONT font = MakeFont(control.font.value_or(form::WindowFont), dpi);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (fonts_[k]) DeleteObject(fonts_[k]);
        fonts_[k] = font;

        int width = px(control.rect.width);
        int height = px(control.rect.height);
        if (control.kind == form::Kind::Label) {
            // A label is as large as its caption, from its top-left corner.
            const SIZE size = TextSize(child, font, WindowText(child));
            width = size.cx;
            height = size.cy;
        }
        SetWindowPos(child, nullptr, px(control.rect.left), px(control.rect.top), width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int width = px(form::ClientWidth), height = px(form::ClientHeight);
    RECT frame = WindowRectForClient(width, height, Style, ExStyle, dpi);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The frame may not be what was asked for at this DPI (the system draws
    // it at its own); correct by what the client area came out as.
    RECT client;
    GetClientRect(window_, &client);
    if (client.right != width || client.bottom != height) {
        GetWindowRect(window_, &frame);
        SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + width - client.right,
                     frame.bottom - frame.top + height - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Every control too: the window clips its children, and a label or field
    // that only moved or shrank would keep the pixels of the old layout.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainForm::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    // The program's icon at the top-left corner, at its own size.
    if (cornerPicture_) DrawIconEx(dc, 0, 0, cornerPicture_, 32, 32, 0, nullptr, DI_NORMAL);
    EndPaint(window_, &paint);
}

void MainForm::Command1_Click() {
    std::array<std::string, form::RunFields.size()> texts;
    for (std::size_t k = 0; k < form::RunFields.size(); ++k)
        texts[k] = WideToUtf8(WindowText(Control(form::RunFields[k])));
    try {
        // Text3 is Udc and Text4 is Usin, unlike the tab order.
        GenerateTables(texts[0], texts[1], texts[2], texts[3]);
    } catch (const RunError& error) {
        MessageBoxW(window_, Utf8ToWide(error.what()).c_str(), Utf8ToWide(form::Caption).c_str(),
                    MB_OK | MB_ICONERROR);
    } catch (const std::bad_alloc&) {
        // No exception may pass out of a window procedure: said like a failed run.
        MessageBoxW(window_, Utf8ToWide(OutOfMemoryText).c_str(), Utf8ToWide(form::Caption).c_str(),
                    MB_OK | MB_ICONERROR);
    }
}

LRESULT CALLBACK MainForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<MainForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        form->controls_.fill(nullptr);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT MainForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const int command1 = GetDlgCtrlID(Control(form::CancelButton));
    switch (message) {
    case WM_COMMAND:
        // Esc arrives as IDCANCEL; Enter as IDOK, which does nothing.
        if (LOWORD(wParam) == IDCANCEL ||
            (LOWORD(wParam) == command1 && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == BN_DOUBLECLICKED))) {
            Command1_Click();
            return 0;
        }
        break;
    case WM_CTLCOLORSTATIC: {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ToColorRef(form::LabelText));
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<LRESULT>(background_);
    }
    case WM_CTLCOLOREDIT: {
        auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, ToColorRef(form::FieldText));
        SetBkColor(dc, ToColorRef(form::FieldBackground));
        return reinterpret_cast<LRESULT>(fieldBackground_);
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (static_cast<int>(item.CtlID) != command1) break;
        command1Face_->Draw(item);
        return TRUE;
    }
    case WM_THEMECHANGED:
        command1Face_->UpdateTheme(Control(form::CancelButton));
        break;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ACTIVATE:
        // Like a dialog: the field that had the focus gets it back.
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(window_, focus)) focus_ = focus;
        } else if (focus_) {
            SetFocus(focus_);
            return 0;
        }
        break;
    case WM_DPICHANGED: {
        const auto& suggested = *reinterpret_cast<const RECT*>(lParam);
        Layout(LOWORD(wParam));
        SetWindowPos(window_, nullptr, suggested.left, suggested.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace tesmora
