// Per-monitor DPI support, looked up at run time: the manifest declares no DPI
// awareness, and the functions for it came with different Windows versions.
#pragma once

#include <windows.h>

namespace agrolik::win32 {

// Per-monitor v2 where Windows has it (10, 1703 on), then per-monitor (8.1), then
// system-wide awareness (Vista). Must run before the first window is created.
void enablePerMonitorDpiAwareness();

UINT dpiOfMonitor(HMONITOR monitor);
UINT dpiOfWindow(HWND window);

// The outer size of a window of `style` whose client area is width x height
// physical pixels at `dpi`.
SIZE outerSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace agrolik::win32
