// A stand-in for the WebView2 runtime's EmbeddedBrowserWebView.dll, for running
// agrolik.exe under wine, where the real runtime cannot be installed. It hands out
// environment, controller and webview objects that record what the shell does
// with them, then plays a few events through the shell's handlers (requests for
// the page and a sound, links, an alarm title, permission requests) and closes the
// window. Closing the controller ends its stand-in browser process a moment later,
// which is reported through BrowserProcessExited (or, for a runtime without that
// event, seen as a real child process ending). Everything it sees goes as lines to
// the file named by AGROLIK_FAKE_LOG; AGROLIK_FAKE_SCENARIO makes one step fail
// instead, or ("stay") keeps the window open, minimised, until a second start
// brings it back, or ("session-end") ends the session instead of closing the window,
// or ("watch") plays the page's side of alarms that ring with the window closed:
// each time the page is loaded it asks for /host/wystrzelone.json, posts the
// messages of AGROLIK_FAKE_MESSAGES_<load> (one per line; "stay" keeps the window
// open; "T+5000" stands for the clock's time then plus 5 s, in ms since the epoch,
// as the page writes a due time) and closes the window. It also stands in for the notification area and
// the media playback: the shell's calls to Shell_NotifyIconW and mciSendStringW
// are recorded (and passed on), and an alarm's notification is answered as
// AGROLIK_FAKE_ON_BALLOON says ("timeout": it goes away, "click": the player clicks
// it; "session-end": the session ends as soon as the icon shows).
// Failures of the runtime itself: "never-calls-back" takes the environment request
// and never answers it; "page-crash" and "browser-crash" report the page's renderer
// or the browser process failed after the first page (once), "crash-loop" after
// every page.
//
// It implements the interfaces as the shell declares them, so it checks the
// shell's behaviour, not that the declarations match Microsoft's runtime.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <mmsystem.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/win32/com_objects.h"
#include "shell/win32/text.h"
#include "shell/win32/webview2_api.h"

using namespace agrolik;
using namespace agrolik::wv2;
using agrolik::win32::toUtf8;

namespace {

std::string scenario() {
  const char* s = std::getenv("AGROLIK_FAKE_SCENARIO");
  return s ? s : "";
}

void log(const std::string& line) {
  const char* path = std::getenv("AGROLIK_FAKE_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

// Work to do later on the shell's thread, from its own message loop, as the real
// runtime does with its completion handlers and events.
std::deque<std::function<void()>> pending;
void CALLBACK runPending(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (pending.empty()) return;
  auto work = std::move(pending.front());  // one item per turn of the message loop
  pending.pop_front();
  work();
}
void later(std::function<void()> work) {
  pending.push_back(std::move(work));
  SetTimer(nullptr, 0, 1, &runPending);
}

// Work for a given delay later, from the shell's message loop.
std::deque<std::function<void()>> delayed;
void CALLBACK runDelayed(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  if (delayed.empty()) return;
  auto work = std::move(delayed.front());
  delayed.pop_front();
  work();
}
void after(UINT ms, std::function<void()> work) {
  delayed.push_back(std::move(work));
  SetTimer(nullptr, 0, ms, &runDelayed);
}

// How long the stand-in browser process takes to end once its webview is closed:
// long enough that a shell which does not wait for it has gone before.
constexpr UINT kBrowserExitDelayMs = 300;

// The stand-in browser process for a runtime without BrowserProcessExited: a real
// process (suspended, it never runs) whose id the webview reports, ended once the
// webview is closed. Whatever is left of it goes with this program.
struct ChildProcess {
  PROCESS_INFORMATION info{};
  ~ChildProcess() { end(); }
  DWORD start() {
    if (info.hProcess) return info.dwProcessId;
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring command = std::wstring(L"\"") + system + L"\\cmd.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr,
                        nullptr, &startup, &info))
      return 0;
    return info.dwProcessId;
  }
  bool end() {
    if (!info.hProcess) return false;
    TerminateProcess(info.hProcess, 0);
    WaitForSingleObject(info.hProcess, 5000);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    info = {};
    return true;
  }
} browserProcess;

// Calls one of the shell's handlers as the runtime would, noting whether a C++
// exception came out of it (the runtime is not C++: none may) and whether the
// shell did something while inside it.
bool inHandler = false;
template <class H, class A, class B>
void invoke(H* handler, A a, B b) {
  inHandler = true;
  try {
    handler->Invoke(a, b);
  } catch (...) {
    log("exception-escaped");
  }
  inHandler = false;
}

// The shell's calls to ShellExecuteW, recorded instead of starting a browser: the
// import of the program is pointed here when the stand-in runtime is loaded.
HINSTANCE WINAPI recordShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  log("open-link " + toUtf8(file ? file : L"") + " verb=" + toUtf8(verb ? verb : L"") +
      " in-handler=" + std::to_string(inHandler ? 1 : 0));
  return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));  // above 32: success
}

// Points the program's import of `dll`!`function` at `replacement`; the function it
// called before, or null when the program does not import it.
void* redirectImport(const char* dll, const char* function, void* replacement) {
  void* original = nullptr;
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress) return nullptr;
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::string(reinterpret_cast<const char*>(byName->Name)) != function) continue;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old);
      original = reinterpret_cast<void*>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
    }
  }
  return original;
}

std::int64_t unixMsNow() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - 116444736000000000ULL) / 10000ULL);
}

// The notification area: what the shell shows there is written down; the real
// one (wine's, if any) is told too, but the shell is answered as if it took it.
using NotifyIconFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
NotifyIconFunction realNotifyIcon = nullptr;
HWND trayOwner = nullptr;
UINT trayCallback = 0, trayId = 0;

std::string onBalloon() {
  const char* s = std::getenv("AGROLIK_FAKE_ON_BALLOON");
  return s ? s : "";
}


// A logout while the program keeps watch, as Windows runs it from outside.
DWORD WINAPI endSessionOnWatch(void* window) {
  HWND owner = static_cast<HWND>(window);
  log("watch-query-end-session answer=" + std::to_string(SendMessageW(owner, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)));
  SendMessageW(owner, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  return 0;
}

BOOL WINAPI recordNotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
  if (realNotifyIcon) realNotifyIcon(message, data);
  if (!data) return FALSE;
  switch (message) {
    case NIM_ADD:
      trayOwner = data->hWnd;
      trayCallback = data->uCallbackMessage;
      trayId = data->uID;
      log("tray-add tip=" + toUtf8(data->szTip));
      if (onBalloon() == "session-end") {
        HWND owner = data->hWnd;
        after(300, [owner] { CloseHandle(CreateThread(nullptr, 0, &endSessionOnWatch, owner, 0, nullptr)); });
      }
      break;
    case NIM_SETVERSION:
      log("tray-version " + std::to_string(data->uVersion));
      break;
    case NIM_DELETE:
      log("tray-delete");
      break;
    case NIM_MODIFY:
      if (data->uFlags & NIF_TIP) log("tray-tip " + toUtf8(data->szTip));
      if (data->uFlags & NIF_INFO) {
        log("tray-balloon title=" + toUtf8(data->szInfoTitle) + " text=" + toUtf8(data->szInfo) +
            " at=" + std::to_string(unixMsNow()));
        const std::string answer = onBalloon();
        // The player answers an alarm's notification; any other (the note that the
        // program goes on) is left to go away by itself.
        const std::wstring text = data->szInfo, ending = L" \u2014 gotowe do zbioru!";
        const bool alarm = text.size() > ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
        const UINT event = !alarm ? 0 : answer == "click" ? NIN_BALLOONUSERCLICK
                                       : answer == "timeout" ? NIN_BALLOONTIMEOUT : 0;
        if (event) {
          HWND owner = trayOwner;
          const UINT callback = trayCallback, id = trayId;
          after(300, [=] {
            log(std::string("balloon-") + answer);
            PostMessageW(owner, callback, 0, MAKELPARAM(event, id));
          });
        }
      }
      break;
  }
  return TRUE;
}

using MciFunction = MCIERROR(WINAPI*)(LPCWSTR, LPWSTR, UINT, HWND);
MciFunction realMci = nullptr;
MCIERROR WINAPI recordMci(LPCWSTR command, LPWSTR answer, UINT size, HWND notify) {
  const MCIERROR result = realMci ? realMci(command, answer, size, notify) : MCIERR_DEVICE_NOT_INSTALLED;
  log("mci " + toUtf8(command ? command : L"") + " -> " + std::to_string(result));
  return result;
}

void redirectImports() {
  static bool done = false;  // a window made again loads no second copy of the imports
  if (done) return;
  done = true;
  redirectImport("shell32.dll", "ShellExecuteW", reinterpret_cast<void*>(&recordShellExecute));
  realNotifyIcon = reinterpret_cast<NotifyIconFunction>(
      redirectImport("shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&recordNotifyIcon)));
  realMci = reinterpret_cast<MciFunction>(
      redirectImport("winmm.dll", "mciSendStringW", reinterpret_cast<void*>(&recordMci)));
}

template <class Interface>
class Object : public Interface {
 public:
  explicit Object(std::initializer_list<GUID> iids = {}) : iids_(iids) {}
  virtual ~Object() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    bool known = IsEqualIID(riid, IID_IUnknown);
    for (const GUID& g : iids_) known = known || IsEqualIID(riid, g);
    *out = known ? static_cast<Interface*>(this) : nullptr;
    if (known) this->AddRef();
    return known ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

 private:
  ULONG refs_ = 1;
  std::vector<GUID> iids_;
};

#define NOT_USED(name, ...) \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override { return E_NOTIMPL; }

std::string escaped(const std::wstring& s) {
  std::string out;
  for (char c : toUtf8(s)) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

// ---- responses and event arguments --------------------------------------------------

struct Response final : Object<WebResourceResponse> {
  IStream* content = nullptr;
  int status = 0;
  std::wstring reason, headers;
  ~Response() override {
    if (content) content->Release();
  }
};

struct Request final : Object<WebResourceRequest> {
  std::wstring uri;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return win32::taskMemString(uri, out); }
};

struct ResourceArgs final : Object<WebResourceRequestedEventArgs> {
  Request* request = new Request;
  Response* response = nullptr;
  ~ResourceArgs() override {
    request->Release();
    if (response) response->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(WebResourceRequest** out) override {
    request->AddRef();
    *out = request;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(WebResourceResponse** out) override {
    if (response) response->AddRef();
    *out = response;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(WebResourceResponse* r) override {
    if (r) r->AddRef();
    if (response) response->Release();
    response = static_cast<Response*>(r);
    return S_OK;
  }
};

struct NavigationArgs final : Object<NavigationStartingEventArgs> {
  std::wstring uri;
  BOOL cancel = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return win32::taskMemString(uri, out); }
  NOT_USED(get_IsUserInitiated, BOOL*)
  NOT_USED(get_IsRedirected, BOOL*)
  NOT_USED(get_RequestHeaders, void**)
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL* out) override {
    *out = cancel;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancel = value;
    return S_OK;
  }
};

struct NewWindowArgs final : Object<NewWindowRequestedEventArgs> {
  std::wstring uri;
  BOOL handled = FALSE;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return win32::taskMemString(uri, out); }
  NOT_USED(put_NewWindow, WebView*)
  NOT_USED(get_NewWindow, WebView**)
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value;
    return S_OK;
  }
};

struct FailedArgs final : Object<ProcessFailedEventArgs> {
  int kind = 0;
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(int* out) override {
    *out = kind;
    return S_OK;
  }
};

struct PermissionArgs final : Object<PermissionRequestedEventArgs> {
  std::wstring uri;
  int kind = 0, state = -1;
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override { return win32::taskMemString(uri, out); }
  HRESULT STDMETHODCALLTYPE get_PermissionKind(int* out) override {
    *out = kind;
    return S_OK;
  }
  NOT_USED(get_IsUserInitiated, BOOL*)
  HRESULT STDMETHODCALLTYPE get_State(int* out) override {
    *out = state < 0 ? kPermissionDefault : state;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_State(int value) override {
    state = value;
    return S_OK;
  }
};

struct MessageArgs final : Object<WebMessageReceivedEventArgs> {
  std::wstring source, text;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override { return win32::taskMemString(source, out); }
  NOT_USED(get_WebMessageAsJson, LPWSTR*)
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override { return win32::taskMemString(text, out); }
};

// ---- the three main objects ---------------------------------------------------------

struct FakeSettings final : Object<Settings> {
  NOT_USED(get_IsScriptEnabled, BOOL*)
  NOT_USED(put_IsScriptEnabled, BOOL)
  NOT_USED(get_IsWebMessageEnabled, BOOL*)
  NOT_USED(put_IsWebMessageEnabled, BOOL)
  NOT_USED(get_AreDefaultScriptDialogsEnabled, BOOL*)
  NOT_USED(put_AreDefaultScriptDialogsEnabled, BOOL)
  NOT_USED(get_IsStatusBarEnabled, BOOL*)
  NOT_USED(put_IsStatusBarEnabled, BOOL)
  NOT_USED(get_AreDevToolsEnabled, BOOL*)
  NOT_USED(put_AreDevToolsEnabled, BOOL)
  NOT_USED(get_AreDefaultContextMenusEnabled, BOOL*)
  NOT_USED(put_AreDefaultContextMenusEnabled, BOOL)
  NOT_USED(get_AreHostObjectsAllowed, BOOL*)
  NOT_USED(put_AreHostObjectsAllowed, BOOL)
  NOT_USED(get_IsZoomControlEnabled, BOOL*)
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override {
    log("zoom-control " + std::to_string(value));
    return S_OK;
  }
};

struct FakeEnvironment;

struct FakeWebView final : Object<WebView> {
  HWND parent = nullptr;
  FakeEnvironment* environment = nullptr;
  WebResourceRequestedEventHandler* onResource = nullptr;
  NavigationStartingEventHandler* onNavigation = nullptr;
  NewWindowRequestedEventHandler* onNewWindow = nullptr;
  DocumentTitleChangedEventHandler* onTitle = nullptr;
  PermissionRequestedEventHandler* onPermission = nullptr;
  WebMessageReceivedEventHandler* onMessage = nullptr;
  ProcessFailedEventHandler* onFailed = nullptr;
  std::wstring title;

  template <class H>
  static HRESULT keep(H*& slot, H* handler, EventToken* token) {
    handler->AddRef();
    if (slot) slot->Release();
    slot = handler;
    token->value = 1;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE get_Settings(Settings** out) override {
    *out = new FakeSettings;
    return S_OK;
  }
  NOT_USED(get_Source, LPWSTR*)
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  NOT_USED(NavigateToString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(NavigationStartingEventHandler* h, EventToken* t) override {
    return keep(onNavigation, h, t);
  }
  NOT_USED(remove_NavigationStarting, EventToken)
  NOT_USED(add_ContentLoading, void*, EventToken*)
  NOT_USED(remove_ContentLoading, EventToken)
  NOT_USED(add_SourceChanged, void*, EventToken*)
  NOT_USED(remove_SourceChanged, EventToken)
  NOT_USED(add_HistoryChanged, void*, EventToken*)
  NOT_USED(remove_HistoryChanged, EventToken)
  NOT_USED(add_NavigationCompleted, void*, EventToken*)
  NOT_USED(remove_NavigationCompleted, EventToken)
  NOT_USED(add_FrameNavigationStarting, NavigationStartingEventHandler*, EventToken*)
  NOT_USED(remove_FrameNavigationStarting, EventToken)
  NOT_USED(add_FrameNavigationCompleted, void*, EventToken*)
  NOT_USED(remove_FrameNavigationCompleted, EventToken)
  NOT_USED(add_ScriptDialogOpening, void*, EventToken*)
  NOT_USED(remove_ScriptDialogOpening, EventToken)
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(PermissionRequestedEventHandler* h, EventToken* t) override {
    return keep(onPermission, h, t);
  }
  NOT_USED(remove_PermissionRequested, EventToken)
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ProcessFailedEventHandler* h, EventToken* t) override {
    log("process-failed-handler-added");
    return keep(onFailed, h, t);
  }
  NOT_USED(remove_ProcessFailed, EventToken)
  NOT_USED(AddScriptToExecuteOnDocumentCreated, LPCWSTR, void*)
  NOT_USED(RemoveScriptToExecuteOnDocumentCreated, LPCWSTR)
  NOT_USED(ExecuteScript, LPCWSTR, void*)
  NOT_USED(CapturePreview, int, IStream*, void*)
  NOT_USED(Reload)
  NOT_USED(PostWebMessageAsJson, LPCWSTR)
  NOT_USED(PostWebMessageAsString, LPCWSTR)
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(WebMessageReceivedEventHandler* h, EventToken* t) override {
    log("web-message-handler");
    return keep(onMessage, h, t);
  }
  NOT_USED(remove_WebMessageReceived, EventToken)
  NOT_USED(CallDevToolsProtocolMethod, LPCWSTR, LPCWSTR, void*)
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32* out) override {
    *out = browserProcess.start();
    log("browser-process-id " + std::string(*out ? "given" : "none"));
    return *out ? S_OK : E_FAIL;
  }
  NOT_USED(get_CanGoBack, BOOL*)
  NOT_USED(get_CanGoForward, BOOL*)
  NOT_USED(GoBack)
  NOT_USED(GoForward)
  NOT_USED(GetDevToolsProtocolEventReceiver, LPCWSTR, void**)
  NOT_USED(Stop)
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(NewWindowRequestedEventHandler* h, EventToken* t) override {
    return keep(onNewWindow, h, t);
  }
  NOT_USED(remove_NewWindowRequested, EventToken)
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(DocumentTitleChangedEventHandler* h, EventToken* t) override {
    return keep(onTitle, h, t);
  }
  NOT_USED(remove_DocumentTitleChanged, EventToken)
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* out) override {
    // Stands for anything in an event handler that throws once the window is up.
    if (scenario() == "title-throws") throw std::runtime_error("stand-in failure reading the title");
    return win32::taskMemString(title, out);
  }
  NOT_USED(AddHostObjectToScript, LPCWSTR, VARIANT*)
  NOT_USED(RemoveHostObjectFromScript, LPCWSTR)
  NOT_USED(OpenDevToolsWindow)
  NOT_USED(add_ContainsFullScreenElementChanged, void*, EventToken*)
  NOT_USED(remove_ContainsFullScreenElementChanged, EventToken)
  NOT_USED(get_ContainsFullScreenElement, BOOL*)
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(WebResourceRequestedEventHandler* h, EventToken* t) override {
    return keep(onResource, h, t);
  }
  NOT_USED(remove_WebResourceRequested, EventToken)
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(LPCWSTR uri, int context) override {
    log("filter " + toUtf8(uri) + " " + std::to_string(context));
    return S_OK;
  }

  void playEvents();
  void playWatchEvents();
  void failProcess(int kind);
};

struct FakeController final : Object<Controller4> {
  FakeWebView* webview = new FakeWebView;
  FakeController() : Object<Controller4>({IID_Controller, IID_Controller4}) {}
  ~FakeController() override { webview->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_Controller4) && scenario() == "old-runtime") {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return Object<Controller4>::QueryInterface(riid, out);
  }
  NOT_USED(get_IsVisible, BOOL*)
  NOT_USED(put_IsVisible, BOOL)
  NOT_USED(get_Bounds, RECT*)
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT r) override {
    log("bounds " + std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
    return S_OK;
  }
  NOT_USED(get_ZoomFactor, double*)
  NOT_USED(put_ZoomFactor, double)
  NOT_USED(add_ZoomFactorChanged, void*, EventToken*)
  NOT_USED(remove_ZoomFactorChanged, EventToken)
  NOT_USED(SetBoundsAndZoomFactor, RECT, double)
  HRESULT STDMETHODCALLTYPE MoveFocus(int) override { return S_OK; }
  NOT_USED(add_MoveFocusRequested, void*, EventToken*)
  NOT_USED(remove_MoveFocusRequested, EventToken)
  NOT_USED(add_GotFocus, void*, EventToken*)
  NOT_USED(remove_GotFocus, EventToken)
  NOT_USED(add_LostFocus, void*, EventToken*)
  NOT_USED(remove_LostFocus, EventToken)
  NOT_USED(add_AcceleratorKeyPressed, void*, EventToken*)
  NOT_USED(remove_AcceleratorKeyPressed, EventToken)
  NOT_USED(get_ParentWindow, HWND*)
  NOT_USED(put_ParentWindow, HWND)
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(WebView** out) override {
    webview->AddRef();
    *out = webview;
    return S_OK;
  }
  NOT_USED(get_DefaultBackgroundColor, void*)
  NOT_USED(put_DefaultBackgroundColor, std::uint32_t)
  NOT_USED(get_RasterizationScale, double*)
  NOT_USED(put_RasterizationScale, double)
  NOT_USED(get_ShouldDetectMonitorScaleChanges, BOOL*)
  NOT_USED(put_ShouldDetectMonitorScaleChanges, BOOL)
  NOT_USED(add_RasterizationScaleChanged, void*, EventToken*)
  NOT_USED(remove_RasterizationScaleChanged, EventToken)
  NOT_USED(get_BoundsMode, int*)
  NOT_USED(put_BoundsMode, int)
  NOT_USED(get_AllowExternalDrop, BOOL*)
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    // Stands for anything in the shell's controller-ready path that throws.
    if (scenario() == "controller-throws") throw std::runtime_error("stand-in failure while configuring");
    log("external-drop " + std::to_string(value));
    return S_OK;
  }
};

// The thread that ends the session, as Windows does from outside the program.
HANDLE sessionEnder = nullptr;

struct FakeEnvironment final : Object<Environment5> {
  BrowserProcessExitedEventHandler* onExit = nullptr;
  FakeEnvironment() : Object<Environment5>({IID_Environment, IID_Environment5}) {}
  ~FakeEnvironment() override {
    if (onExit) onExit->Release();
    // The program is not to end before the session's ender has written down what it saw.
    if (sessionEnder) WaitForSingleObject(sessionEnder, 10000);
  }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_Environment5) && scenario() == "no-exit-event") {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return Object<Environment5>::QueryInterface(riid, out);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(HWND parent, ControllerCompletedHandler* handler) override {
    log(std::string("parent-visible-while-starting ") + (IsWindowVisible(parent) ? "1" : "0"));
    handler->AddRef();
    later([this, parent, handler] {
      if (scenario() == "controller-fails") {
        invoke(handler, E_ACCESSDENIED, static_cast<Controller*>(nullptr));
      } else {
        auto* controller = new FakeController;
        controller->webview->parent = parent;
        controller->webview->environment = this;
        invoke(handler, S_OK, static_cast<Controller*>(controller));
        controller->Release();
      }
      handler->Release();
    });
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      WebResourceResponse** out) override {
    auto* r = new Response;
    if (content) content->AddRef();
    r->content = content;
    r->status = status;
    r->reason = reason ? reason : L"";
    r->headers = headers ? headers : L"";
    *out = r;
    return S_OK;
  }
  NOT_USED(get_BrowserVersionString, LPWSTR*)
  NOT_USED(add_NewBrowserVersionAvailable, void*, EventToken*)
  NOT_USED(remove_NewBrowserVersionAvailable, EventToken)
  NOT_USED(CreateWebResourceRequest, LPCWSTR, LPCWSTR, IStream*, LPCWSTR, void**)
  NOT_USED(CreateCoreWebView2CompositionController, HWND, void*)
  NOT_USED(CreateCoreWebView2PointerInfo, void**)
  NOT_USED(GetAutomationProviderForWindow, HWND, IUnknown**)
  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(BrowserProcessExitedEventHandler* h, EventToken* t) override {
    log("exit-event-added");
    return FakeWebView::keep(onExit, h, t);
  }
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventToken) override {
    log("exit-event-removed");
    if (onExit) onExit->Release();
    onExit = nullptr;
    return S_OK;
  }

  // The webview is closed: its browser process ends a moment later, unless it hangs.
  void browserClosing() {
    if (scenario() == "browser-hangs") return;
    AddRef();
    after(kBrowserExitDelayMs, [this] {
      if (browserProcess.end()) log("browser-process-ended");
      if (onExit) {
        log("browser-exited");
        invoke(onExit, static_cast<Environment*>(this), static_cast<IUnknown*>(nullptr));
      }
      Release();
    });
  }
};

HRESULT FakeController::Close() {
  log("closed");
  webview->environment->browserClosing();
  return S_OK;
}

HRESULT FakeWebView::Navigate(LPCWSTR uri) {
  log("navigate " + toUtf8(uri));
  AddRef();
  later([this] {
    if (scenario() == "watch") playWatchEvents();
    else playEvents();
    Release();
  });
  return S_OK;
}

std::string windowTitle(HWND hwnd) {
  wchar_t text[256] = L"";
  GetWindowTextW(hwnd, text, 256);
  return toUtf8(text);
}

// The first copy, for a second start: the window is minimised and stays open
// until something brings it back (or a minute has passed), then closes.
HWND watched = nullptr;
int watchedTicks = 0;
void CALLBACK checkBroughtBack(HWND, UINT, UINT_PTR timer, DWORD) {
  const bool back = !IsIconic(watched);
  if (!back && ++watchedTicks < 600) return;
  KillTimer(nullptr, timer);
  log(back ? std::string("restored foreground=") + (GetForegroundWindow() == watched ? "1" : "0") : "never-restored");
  log("closing");
  PostMessageW(watched, WM_CLOSE, 0, 0);
}

void waitToBeBroughtBack(HWND parent) {
  ShowWindow(parent, SW_MINIMIZE);
  log(std::string("minimised iconic=") + (IsIconic(parent) ? "1" : "0"));
  watched = parent;
  SetTimer(nullptr, 0, 100, &checkBroughtBack);
}

// A logout as Windows runs it, from another thread: first one that another
// program calls off, then one that goes through. Once WM_ENDSESSION has returned
// the program may be killed at any moment, so what the shell did before that
// return is what counts.
DWORD WINAPI endSession(void* window) {
  HWND parent = static_cast<HWND>(window);
  log("query-end-session answer=" + std::to_string(SendMessageW(parent, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)));
  SendMessageW(parent, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  log("end-session-called-off window=" + std::to_string(IsWindowVisible(parent) ? 1 : 0));
  log("query-end-session answer=" + std::to_string(SendMessageW(parent, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF)));
  SendMessageW(parent, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  log("end-session-returned");
  return 0;
}

void FakeWebView::playEvents() {
  RECT client;
  GetClientRect(parent, &client);
  log("visible " + std::to_string(IsWindowVisible(parent) ? 1 : 0));
  log("client " + std::to_string(client.right) + " " + std::to_string(client.bottom));
  log("title " + windowTitle(parent));
  RECT outer;
  GetWindowRect(parent, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(parent, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& work = monitor.rcWork;
  log("window " + std::to_string(outer.left) + " " + std::to_string(outer.top) + " " + std::to_string(outer.right) +
      " " + std::to_string(outer.bottom) + " work " + std::to_string(work.left) + " " + std::to_string(work.top) +
      " " + std::to_string(work.right) + " " + std::to_string(work.bottom));
  const LONG style = GetWindowLongW(parent, GWL_STYLE);
  log(std::string("resizable ") + ((style & WS_THICKFRAME) && (style & WS_MAXIMIZEBOX) ? "1" : "0"));

  const UINT dpi = GetDpiForWindow(parent);
  log("dpi " + std::to_string(dpi));
  MINMAXINFO mmi{};
  SendMessageW(parent, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  RECT least{0, 0, MulDiv(900, dpi, 96), MulDiv(600, dpi, 96)};
  AdjustWindowRectExForDpi(&least, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
  log("min-track " + std::to_string(mmi.ptMinTrackSize.x) + " " + std::to_string(mmi.ptMinTrackSize.y) +
      " want " + std::to_string(least.right - least.left) + " " + std::to_string(least.bottom - least.top));

  for (const wchar_t* uri : {L"http://agrolik.localhost/index.html", L"http://agrolik.localhost/dzwieki/kogut.mp3?t=1#x",
                             L"http://agrolik.localhost/dzwieki/krowa.mp3"}) {
    auto* args = new ResourceArgs;
    args->request->uri = uri;
    invoke(onResource, static_cast<WebView*>(this), static_cast<WebResourceRequestedEventArgs*>(args));
    if (Response* r = args->response) {
      STATSTG stat{};
      r->content->Stat(&stat, STATFLAG_NONAME);
      unsigned char head[16] = {};
      ULONG got = 0;
      LARGE_INTEGER zero{};
      r->content->Seek(zero, STREAM_SEEK_SET, nullptr);
      r->content->Read(head, 16, &got);
      std::string hex;
      for (ULONG i = 0; i < got; ++i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", head[i]);
        hex += byte;
      }
      log("served " + toUtf8(uri) + " | " + std::to_string(r->status) + " " + toUtf8(r->reason) + " | " +
          escaped(r->headers) + " | " + std::to_string(stat.cbSize.QuadPart) + " | " + hex);
    } else {
      log("served " + toUtf8(uri) + " | nothing");
    }
    args->Release();
  }

  for (const wchar_t* uri : {L"http://agrolik.localhost/index.html", L"https://agrolik.example/",
                             L"blob:http://agrolik.localhost/0b1c"}) {
    auto* args = new NavigationArgs;
    args->uri = uri;
    invoke(onNavigation, static_cast<WebView*>(this), static_cast<NavigationStartingEventArgs*>(args));
    log("navigation " + toUtf8(uri) + " cancel=" + std::to_string(args->cancel));
    args->Release();
  }
  for (const wchar_t* uri : {L"https://agrolik.example/", L"http://agrolik.localhost/index.html"}) {
    auto* args = new NewWindowArgs;
    args->uri = uri;
    invoke(onNewWindow, static_cast<WebView*>(this), static_cast<NewWindowRequestedEventArgs*>(args));
    log("new-window " + toUtf8(uri) + " handled=" + std::to_string(args->handled));
    args->Release();
  }

  for (const wchar_t* t : {L"\U0001F514 Pszenica \u2014 gotowe!", L"Agrolik 2.0 \u2014 kalkulator", L"\U0001F514 Kukurydza"}) {
    title = t;
    invoke(onTitle, static_cast<WebView*>(this), static_cast<IUnknown*>(nullptr));
    log("window-title " + windowTitle(parent));
  }

  struct Ask {
    const wchar_t* uri;
    int kind;
  };
  for (const Ask& a : {Ask{L"http://agrolik.localhost/index.html", kPermissionNotifications},
                       Ask{L"https://agrolik.example/", kPermissionNotifications},
                       Ask{L"http://agrolik.localhost/index.html", kPermissionCamera}}) {
    auto* args = new PermissionArgs;
    args->uri = a.uri;
    args->kind = a.kind;
    invoke(onPermission, static_cast<WebView*>(this), static_cast<PermissionRequestedEventArgs*>(args));
    log("permission " + toUtf8(a.uri) + " " + std::to_string(a.kind) + " state=" + std::to_string(args->state));
    args->Release();
  }

  // Windows moving the window to a monitor of another scale suggests a rectangle.
  RECT suggested{100, 80, 100 + 1936, 80 + 1329};
  SendMessageW(parent, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT moved;
  GetWindowRect(parent, &moved);
  log("dpi-changed " + std::to_string(moved.left) + " " + std::to_string(moved.top) + " " +
      std::to_string(moved.right) + " " + std::to_string(moved.bottom));

  static int pages = 0;
  ++pages;
  if (((scenario() == "page-crash" || scenario() == "browser-crash") && pages == 1) || scenario() == "crash-loop") {
    failProcess(scenario() == "browser-crash" ? kBrowserProcessExited : kRenderProcessExited);
    return;
  }
  if (scenario() == "stay") {
    waitToBeBroughtBack(parent);
    return;
  }
  if (scenario() == "session-end") {
    sessionEnder = CreateThread(nullptr, 0, &endSession, parent, 0, nullptr);
    return;
  }
  log("closing");
  PostMessageW(parent, WM_CLOSE, 0, 0);
}

// The page with the alarms: each load of it (a window made again counts anew)
// asks what fired while it was away, then says what its load's variable holds.
int pageLoads = 0;
void FakeWebView::playWatchEvents() {
  ++pageLoads;
  log("page-load " + std::to_string(pageLoads) + " visible=" + (IsWindowVisible(parent) ? "1" : "0"));
  auto* request = new ResourceArgs;
  request->request->uri = L"http://agrolik.localhost/host/wystrzelone.json";
  invoke(onResource, static_cast<WebView*>(this), static_cast<WebResourceRequestedEventArgs*>(request));
  if (Response* r = request->response) {
    STATSTG stat{};
    r->content->Stat(&stat, STATFLAG_NONAME);
    std::string body(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    ULONG got = 0;
    r->content->Seek(zero, STREAM_SEEK_SET, nullptr);
    r->content->Read(body.data(), static_cast<ULONG>(body.size()), &got);
    log("fired-list " + std::to_string(r->status) + " " + escaped(r->headers) + " " + body);
  }
  request->Release();

  const char* raw = std::getenv(("AGROLIK_FAKE_MESSAGES_" + std::to_string(pageLoads)).c_str());
  std::string messages = raw ? raw : "";
  bool stay = false;
  for (std::size_t start = 0; start < messages.size();) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    const std::string line = messages.substr(start, end - start);
    start = end + 1;
    if (line == "stay") {
      stay = true;
      continue;
    }
    std::string text;
    const std::int64_t now = unixMsNow();
    for (std::size_t i = 0; i < line.size();) {
      if (line.compare(i, 2, "T+") == 0) {
        std::size_t digits = i + 2;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        text += std::to_string(now + std::stoll(line.substr(i + 2, digits - i - 2)));
        i = digits;
      } else {
        text += line[i++];
      }
    }
    auto* args = new MessageArgs;
    args->source = L"http://agrolik.localhost/index.html";
    args->text = win32::toWide(text);
    invoke(onMessage, static_cast<WebView*>(this), static_cast<WebMessageReceivedEventArgs*>(args));
    args->Release();
    log("posted " + text);
  }
  if (stay) return;
  log("closing");
  PostMessageW(parent, WM_CLOSE, 0, 0);
}

// A process of the webview dies: the renderer (the webview lives on, blank), or the
// browser process (the controller, webview and environment are dead; its exit is
// reported too, as the runtime does).
void FakeWebView::failProcess(int kind) {
  log("process-failed " + std::to_string(kind));
  if (onFailed) {
    auto* args = new FailedArgs;
    args->kind = kind;
    invoke(onFailed, static_cast<WebView*>(this), static_cast<ProcessFailedEventArgs*>(args));
    args->Release();
  }
  if (kind == kBrowserProcessExited && environment && environment->onExit) {
    log("browser-exited");
    invoke(environment->onExit, static_cast<Environment*>(environment), static_cast<IUnknown*>(nullptr));
  }
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL checkRunningInstance, int runtimeType, LPCWSTR userDataFolder, IUnknown* options,
    EnvironmentCompletedHandler* handler) {
  redirectImports();
  log("create check=" + std::to_string(checkRunningInstance) + " runtime=" + std::to_string(runtimeType) +
      " folder=" + toUtf8(userDataFolder ? userDataFolder : L""));
  EnvironmentOptions* opts = nullptr;
  if (options && SUCCEEDED(options->QueryInterface(IID_EnvironmentOptions, reinterpret_cast<void**>(&opts)))) {
    LPWSTR text = nullptr;
    opts->get_AdditionalBrowserArguments(&text);
    log("arguments " + toUtf8(text ? text : L""));
    CoTaskMemFree(text);
    opts->get_TargetCompatibleBrowserVersion(&text);
    log("target " + toUtf8(text ? text : L""));
    CoTaskMemFree(text);
    text = reinterpret_cast<LPWSTR>(1);
    opts->get_Language(&text);
    log(text ? "language " + toUtf8(text) : "language null");
    CoTaskMemFree(text);
    opts->Release();
  }
  if (scenario() == "create-fails") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  if (scenario() == "never-calls-back") {
    handler->AddRef();  // kept, as a runtime that hangs keeps it, and never called
    log("never-calling-back");
    return S_OK;
  }
  handler->AddRef();
  later([handler] {
    if (scenario() == "environment-fails") {
      invoke(handler, E_FAIL, static_cast<Environment*>(nullptr));
    } else {
      auto* environment = new FakeEnvironment;
      invoke(handler, S_OK, static_cast<Environment*>(environment));
      environment->Release();
    }
    handler->Release();
  });
  return S_OK;
}
