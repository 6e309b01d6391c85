/*
 * Looks up each DPI function by name at run time and falls back step by step to older calls,
 * ending at the screen's device DPI or 96. The process-wide awareness is chosen once at start; the
 * per-window and per-monitor queries and the window-size calculation then go through the same
 * lookups.
 */
#include "shell/win32/dpi.h"

namespace agrolik::win32 {
namespace {

// GetModuleHandleW only finds a user32 already in the process and loads nothing; a function
// Windows lacks gives null.
template <class F>
F userProc(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

template <class F>
F shcoreProc(const char* name) {
  // Loaded once from System32 on first use and kept; when it is missing, every shcore lookup gives
  // null.
  static HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  return shcore ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(shcore, name))) : nullptr;
}

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, PROCESS_PER_MONITOR_DPI_AWARE and
// MDT_EFFECTIVE_DPI, spelled out so that older headers do not matter.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
constexpr int kProcessPerMonitorDpiAware = 2;
constexpr int kEffectiveDpi = 0;

// 96 when no screen device context is obtained or it reports no positive value.
UINT systemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

void enablePerMonitorDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  using SetAwareness = HRESULT(WINAPI*)(int);
  using SetAware = BOOL(WINAPI*)();
  // Each older call is tried only when the newer one is missing or fails: on Windows 8.1 the first
  // lookup gives null and shcore's call is used.
  if (auto f = userProc<SetContext>("SetProcessDpiAwarenessContext"); f && f(kPerMonitorAwareV2)) return;
  if (auto f = shcoreProc<SetAwareness>("SetProcessDpiAwareness"); f && SUCCEEDED(f(kProcessPerMonitorDpiAware)))
    return;
  if (auto f = userProc<SetAware>("SetProcessDPIAware")) f();
}

UINT dpiOfMonitor(HMONITOR monitor) {
  using GetForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  if (auto f = shcoreProc<GetForMonitor>("GetDpiForMonitor")) {
    UINT x = 0, y = 0;
    // The horizontal value is used; 0 counts as a failure.
    if (SUCCEEDED(f(monitor, kEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  return systemDpi();
}

UINT dpiOfWindow(HWND window) {
  using GetForWindow = UINT(WINAPI*)(HWND);
  if (auto f = userProc<GetForWindow>("GetDpiForWindow")) {
    // 0 (such as for an invalid window) falls through to the monitor the window is nearest to.
    if (const UINT dpi = f(window)) return dpi;
  }
  return dpiOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
}

SIZE outerSizeFor(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  RECT r{0, 0, clientWidth, clientHeight};
  auto f = userProc<AdjustForDpi>("AdjustWindowRectExForDpi");
  // Without the per-DPI function the frame is added by the older call, which takes no `dpi`; FALSE
  // means the window has no menu bar.
  if (!(f && f(&r, style, FALSE, exStyle, dpi))) AdjustWindowRectEx(&r, style, FALSE, exStyle);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace agrolik::win32
