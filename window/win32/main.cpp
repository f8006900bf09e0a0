// tesmora.exe: the window that writes the two SPWM table files.
#include <windows.h>
#include <commctrl.h>

#include "main_form.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    // Loads common controls 6, which the manifest asks for.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    tesmora::MainForm form(instance);
    if (!form.Handle()) return 1;
    ShowWindow(form.Handle(), show);

    MSG message{};
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        // The dialog manager gives Tab its order and turns Esc into IDCANCEL.
        HWND window = form.Handle();
        if (window && IsDialogMessageW(window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got < 0 ? 1 : static_cast<int>(message.wParam);
}
