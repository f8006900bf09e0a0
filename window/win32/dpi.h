#pragma once

#include <windows.h>

namespace tesmora {

#ifndef WM_DPICHANGED
constexpr UINT WM_DPICHANGED = 0x02E0;
#endif

// The DPI a window is shown at: its monitor's on Windows 10 and later, the
// system's before (Windows 7 and 8 have no per-window DPI).
int DpiForWindow(HWND window);

// The window rectangle that gives a client area of the given size at dpi.
RECT WindowRectForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, int dpi);

}  // namespace tesmora
