// The Windows shell: one top-level window with a WebView2 webview that is served
// the embedded page from memory under http://agrolik.localhost.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "app/page_crashes.h"
#include "assets/compiled_in_files.h"
#include "assets/request_handler.h"
#include "shell/shell.h"
#include "shell/win32/com_objects.h"
#include "shell/win32/dpi.h"
#include "shell/win32/page_recovery.h"
#include "shell/win32/runtime_locator.h"
#include "shell/win32/shell_logic.h"
#include "shell/win32/single_instance.h"
#include "shell/win32/start_deadline.h"
#include "shell/win32/text.h"
#include "shell/win32/tray_icon.h"
#include "shell/win32/watch_mode.h"
#include "shell/win32/watch_text.h"
#include "shell/win32/webview2_api.h"

namespace agrolik {
namespace {

using namespace win32;

constexpr wchar_t kOrigin[] = L"http://agrolik.localhost";
constexpr int kIconResource = 32512;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kExStyle = 0;
// The alarm sound starts from a timer, with nobody at the keyboard; and the alarm
// ticker must keep its one-second beat while the window is minimised or hidden,
// which background and intensive wake-up throttling would stretch to a minute.
constexpr wchar_t kBrowserArguments[] =
    L"--autoplay-policy=no-user-gesture-required --disable-background-timer-throttling "
    L"--disable-features=IntensiveWakeUpThrottling";
// Posted to the window to open the links that wait in `linksToOpen_`.
constexpr UINT kOpenLinksMessage = WM_APP + 1;
// Posted when a process of the webview failed: wParam the ProcessFailed kind,
// lParam the webview generation it concerns.
constexpr UINT kRecoverMessage = WM_APP + 2;

[[noreturn]] void fail(const std::string& what, HRESULT hr) {
  throw StartError(what + " failed: " + describeHresult(hr));
}

void check(HRESULT hr, const char* what) {
  if (FAILED(hr)) fail(what, hr);
}

class ComApartment {
 public:
  ComApartment() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(hr)) fail("CoInitializeEx (single-threaded apartment)", hr);
  }
  ~ComApartment() { CoUninitialize(); }
};

std::wstring userDataFolder(std::string_view identifier) {
  PWSTR base = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &base);
  if (FAILED(hr)) {
    CoTaskMemFree(base);
    fail("SHGetKnownFolderPath(LocalAppData)", hr);
  }
  std::wstring folder = std::wstring(base) + L"\\" + toWide(identifier);
  CoTaskMemFree(base);
  return folder;
}

void openInDefaultBrowser(const std::wstring& uri) {
  ShellExecuteW(nullptr, L"open", uri.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

std::wstring takeTaskMemString(LPWSTR s) {
  std::wstring out = s ? s : L"";
  CoTaskMemFree(s);
  return out;
}

class MainWindow {
 public:
  MainWindow(const AppContext& app, Watcher& watcher)
      : app_(app),
        title_(toWide(app.window.title)),
        windowClass_(mainWindowClass(currentUserSid())),
        files_(app.files ? *app.files : compiledInFiles()),
        watcher_(watcher) {}

  ~MainWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
  }

  // Creates the window, still hidden, centred on the monitor under the mouse
  // pointer at that monitor's scale.
  void create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &MainWindow::windowProc;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = windowClass_.c_str();
    // Made again after a watch with the window closed: the class is still there.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
      fail("RegisterClassExW", HRESULT_FROM_WIN32(GetLastError()));

    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    HMONITOR monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    const UINT dpi = dpiOfMonitor(monitor);
    const SIZE outer = outerSizeFor(scaleToDpi(app_.window.width, dpi), scaleToDpi(app_.window.height, dpi),
                                    kStyle, kExStyle, dpi);
    const RECT place = centredIn(info.rcWork, outer.cx, outer.cy);

    hwnd_ = CreateWindowExW(kExStyle, windowClass_.c_str(), title_.c_str(), kStyle, place.left, place.top,
                            outer.cx, outer.cy, nullptr, nullptr, instance, this);
    if (!hwnd_) fail("CreateWindowExW", HRESULT_FROM_WIN32(GetLastError()));
    // A copy run as administrator still hears a second start of the same user's
    // (User Interface Privilege Isolation drops other messages from below).
    ChangeWindowMessageFilterEx(hwnd_, bringToFrontMessage(), MSGFLT_ALLOW, nullptr);
  }

  // Starts the webview and runs the window's messages until it is ready to show
  // the page; throws StartError when any step fails or it is not ready in time.
  void startWebView(wv2::CreateEnvironmentInternal createEnvironment, const std::wstring& dataFolder,
                    const std::wstring& targetVersion) {
    createEnvironment_ = createEnvironment;
    dataFolder_ = dataFolder;
    targetVersion_ = targetVersion;
    beginEnvironment();
    if (!error_.empty()) throw StartError(error_);
    switch (handleMessagesUntil([this] { return ready_ || !error_.empty(); }, kStartLimitMs)) {
      case StartWait::Done:
        break;
      case StartWait::LoopEnded:
        if (error_.empty()) error_ = "the message loop ended while the webview was starting";
        break;
      case StartWait::TimedOut:
        throw RuntimeProblem(
            "the WebView2 runtime did not get the webview ready within " + std::to_string(kStartLimitMs / 1000) + " s",
            "Składnik Microsoft Edge WebView2 Runtime nie przygotował okna Agrolika w ciągu " +
                std::to_string(kStartLimitMs / 1000) +
                " sekund. Uruchom Agrolika jeszcze raz; jeśli to się powtarza, uruchom ponownie komputer albo "
                "zainstaluj WebView2 ponownie ze strony Microsoftu: " + toUtf8(kRuntimeDownloadPage) + ".");
    }
    if (!error_.empty()) throw StartError(error_);
  }

  HWND handle() const { return hwnd_; }

  void show() {
    running_ = true;
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    UpdateWindow(hwnd_);
    SetForegroundWindow(hwnd_);
    controller_->MoveFocus(wv2::kMoveFocusProgrammatic);
  }

  // The window went because the session ends: no watch then.
  bool sessionEnded() const { return sessionEnded_; }

 private:
  // Where the handlers send what they caught: while the webview starts it is the
  // start failure (the start loop sees error_ and gives up before the window
  // shows); once the window is up, a line on stderr, and the program goes on.
  FailureSink failureSink() {
    return [this](const std::string& what) {
      if (!running_) {
        if (error_.empty()) error_ = "a WebView2 callback failed: " + what;
      } else {
        std::fprintf(stderr, "agrolik: a WebView2 event handler failed: %s\n", what.c_str());
        std::fflush(stderr);
      }
    };
  }

  // The default browser is started from the window's own message, after the
  // webview's event handler has returned: starting another program can take a
  // while and pump messages, neither of which belongs inside the runtime's call.
  void openLater(const std::wstring& uri) {
    linksToOpen_.push_back(uri);
    if (!PostMessageW(hwnd_, kOpenLinksMessage, 0, 0)) linksToOpen_.pop_back();
  }

  // A step of making the webview failed: at start that is the start failure; when
  // a new one was being made for a page that died, the player is told and the
  // program closes (its alarms are in the settings record).
  void webViewFailed(const std::string& what) {
    if (!running_) {
      if (error_.empty()) error_ = what;
      return;
    }
    std::fprintf(stderr, "agrolik: the webview could not be made again: %s\n", what.c_str());
    std::fflush(stderr);
    recovering_ = false;
    tellRecoveryFailed(hwnd_, what.c_str());
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }

  // Asks the runtime for an environment; what it answers arrives in environmentReady.
  // The handlers hold only a weak link to this window: a runtime that answers after
  // the start was given up finds no one there.
  void beginEnvironment() {
    std::weak_ptr<int> alive = life_;
    const unsigned generation = generation_;
    auto* options = new EnvironmentOptionsObject(kBrowserArguments, targetVersion_);
    auto* onEnvironment = new Handler<wv2::EnvironmentCompletedHandler, HRESULT, wv2::Environment*>(
        wv2::IID_EnvironmentCompletedHandler,
        [this, alive, generation](HRESULT result, wv2::Environment* environment) {
          if (alive.expired() || generation != generation_) return S_OK;
          return environmentReady(result, environment);
        },
        failureSink());
    const HRESULT hr = createEnvironment_(TRUE, wv2::kRuntimeInstalled, dataFolder_.c_str(), options, onEnvironment);
    onEnvironment->Release();
    options->Release();
    if (FAILED(hr)) webViewFailed("creating the WebView2 environment failed: " + describeHresult(hr));
  }

  HRESULT environmentReady(HRESULT result, wv2::Environment* environment) {
    if (FAILED(result) || !environment) {
      webViewFailed("creating the WebView2 environment failed: " + describeHresult(FAILED(result) ? result : E_POINTER));
      return S_OK;
    }
    environment_.share(environment);
    watchBrowserExit();
    std::weak_ptr<int> alive = life_;
    const unsigned generation = generation_;
    auto* onController = new Handler<wv2::ControllerCompletedHandler, HRESULT, wv2::Controller*>(
        wv2::IID_ControllerCompletedHandler,
        [this, alive, generation](HRESULT r, wv2::Controller* controller) {
          if (alive.expired() || generation != generation_) return S_OK;
          return controllerReady(r, controller);
        },
        failureSink());
    const HRESULT hr = environment_->CreateCoreWebView2Controller(hwnd_, onController);
    onController->Release();
    if (FAILED(hr)) webViewFailed("CreateCoreWebView2Controller failed: " + describeHresult(hr));
    return S_OK;
  }

  HRESULT controllerReady(HRESULT result, wv2::Controller* controller) {
    try {
      if (FAILED(result) || !controller) fail("creating the WebView2 controller", FAILED(result) ? result : E_POINTER);
      controller_.share(controller);
      configure();
      ready_ = true;
      if (recovering_) {
        recovering_ = false;
        controller_->MoveFocus(wv2::kMoveFocusProgrammatic);
      }
    } catch (const StartError& e) {
      webViewFailed(e.what());
    }
    return S_OK;
  }

  // The browser process is watched from the start, not only at close: one that
  // ends first (a logout reaches the runtime's processes before this window) is
  // seen at once, so a close does not wait for it in vain, and a webview left dead
  // while the program goes on is made again.
  void watchBrowserExit() {
    browserExited_ = false;
    if (FAILED(environment_->QueryInterface(wv2::IID_Environment5, reinterpret_cast<void**>(environment5_.put()))))
      return;
    const unsigned generation = generation_;
    std::weak_ptr<int> alive = life_;
    auto* onExit = new Handler<wv2::BrowserProcessExitedEventHandler, wv2::Environment*, IUnknown*>(
        wv2::IID_BrowserProcessExitedEventHandler,
        [this, alive, generation](wv2::Environment*, IUnknown*) {
          if (alive.expired() || generation != generation_) return S_OK;
          browserExited_ = true;
          if (running_ && !closing_ && !sessionEnding_)
            PostMessageW(hwnd_, kRecoverMessage, wv2::kBrowserProcessExited, generation);
          return S_OK;
        },
        failureSink());
    if (FAILED(environment5_->add_BrowserProcessExited(onExit, &exitToken_))) environment5_.reset();
    onExit->Release();
  }

  void stopWatchingBrowserExit() {
    if (environment5_) environment5_->remove_BrowserProcessExited(exitToken_);
    environment5_.reset();
  }

  // After kRecoverMessage: the page loaded again, or a new webview where the
  // browser process went; the third failure within a minute asks the player first.
  void recover(int kind, unsigned generation) {
    if (closing_ || recovering_ || asking_ || generation != generation_) return;
    const Recovery what = recoveryFor(kind);
    if (what == Recovery::None) return;
    std::fprintf(stderr, "agrolik: a process of the webview failed (kind %d); the page is brought back\n", kind);
    std::fflush(stderr);
    if (crashes_.crashed(static_cast<std::int64_t>(GetTickCount64())) == PageCrashes::Answer::TellPlayer) {
      asking_ = true;
      const bool again = askToTryAgain(hwnd_);
      asking_ = false;
      if (!again) {
        PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return;
      }
      crashes_.forget();
    }
    if (what == Recovery::ReloadPage && webview_) {
      if (SUCCEEDED(webview_->Navigate(entryUri(true).c_str()))) return;
    }
    // A new environment and controller: the old ones went with their browser process.
    recovering_ = true;
    ++generation_;
    stopWatchingBrowserExit();
    if (controller_) controller_->Close();
    controller_.reset();
    webview_.reset();
    environment_.reset();
    beginEnvironment();
  }

  std::wstring entryUri(bool restored) const {
    std::wstring uri = std::wstring(kOrigin) + L"/" + toWide(app_.entryDocument);
    if (restored) uri += toWide(kRestoredMark);
    return uri;
  }

  void configure() {
    ComRef<wv2::Controller4> controller4;
    if (FAILED(controller_->QueryInterface(wv2::IID_Controller4, reinterpret_cast<void**>(controller4.put()))))
      throw StartError("the WebView2 runtime is too old: it has no ICoreWebView2Controller4 (needs " +
                       toUtf8(kMinimumRuntimeVersion) + " or later)");
    // Files dropped on the window do nothing: the page has no use for them.
    check(controller4->put_AllowExternalDrop(FALSE), "ICoreWebView2Controller4::put_AllowExternalDrop");

    check(controller_->get_CoreWebView2(webview_.put()), "ICoreWebView2Controller::get_CoreWebView2");
    ComRef<wv2::Settings> settings;
    check(webview_->get_Settings(settings.put()), "ICoreWebView2::get_Settings");
    check(settings->put_IsZoomControlEnabled(FALSE), "ICoreWebView2Settings::put_IsZoomControlEnabled");

    wv2::EventToken token{};
    auto* onRequest = new Handler<wv2::WebResourceRequestedEventHandler, wv2::WebView*,
                                  wv2::WebResourceRequestedEventArgs*>(
        wv2::IID_WebResourceRequestedEventHandler,
        [this](wv2::WebView*, wv2::WebResourceRequestedEventArgs* args) { return serve(args); }, failureSink());
    HRESULT hr = webview_->add_WebResourceRequested(onRequest, &token);
    onRequest->Release();
    check(hr, "ICoreWebView2::add_WebResourceRequested");
    check(webview_->AddWebResourceRequestedFilter((std::wstring(kOrigin) + L"/*").c_str(), wv2::kResourceContextAll),
          "ICoreWebView2::AddWebResourceRequestedFilter");

    auto* onNavigation = new Handler<wv2::NavigationStartingEventHandler, wv2::WebView*,
                                     wv2::NavigationStartingEventArgs*>(
        wv2::IID_NavigationStartingEventHandler,
        [this](wv2::WebView*, wv2::NavigationStartingEventArgs* args) {
          LPWSTR raw = nullptr;
          if (FAILED(args->get_Uri(&raw))) return S_OK;
          const std::wstring uri = takeTaskMemString(raw);
          if (opensInDefaultBrowser(uri, kOrigin)) {
            args->put_Cancel(TRUE);
            openLater(uri);
          }
          return S_OK;
        },
        failureSink());
    hr = webview_->add_NavigationStarting(onNavigation, &token);
    onNavigation->Release();
    check(hr, "ICoreWebView2::add_NavigationStarting");

    // The program has one window: a link that asks for another one opens in the
    // default browser when it leads elsewhere, and is dropped otherwise.
    auto* onNewWindow = new Handler<wv2::NewWindowRequestedEventHandler, wv2::WebView*,
                                    wv2::NewWindowRequestedEventArgs*>(
        wv2::IID_NewWindowRequestedEventHandler,
        [this](wv2::WebView*, wv2::NewWindowRequestedEventArgs* args) {
          LPWSTR raw = nullptr;
          const std::wstring uri = SUCCEEDED(args->get_Uri(&raw)) ? takeTaskMemString(raw) : std::wstring();
          args->put_Handled(TRUE);
          if (opensInDefaultBrowser(uri, kOrigin)) openLater(uri);
          return S_OK;
        },
        failureSink());
    hr = webview_->add_NewWindowRequested(onNewWindow, &token);
    onNewWindow->Release();
    check(hr, "ICoreWebView2::add_NewWindowRequested");

    auto* onTitle = new Handler<wv2::DocumentTitleChangedEventHandler, wv2::WebView*, IUnknown*>(
        wv2::IID_DocumentTitleChangedEventHandler, [this](wv2::WebView* sender, IUnknown*) {
          LPWSTR raw = nullptr;
          if (SUCCEEDED(sender->get_DocumentTitle(&raw))) showDocumentTitle(takeTaskMemString(raw));
          return S_OK;
        },
        failureSink());
    hr = webview_->add_DocumentTitleChanged(onTitle, &token);
    onTitle->Release();
    check(hr, "ICoreWebView2::add_DocumentTitleChanged");

    // The page raises a desktop notification when an alarm falls due; only our own
    // origin may, and without asking the user a second time.
    auto* onPermission = new Handler<wv2::PermissionRequestedEventHandler, wv2::WebView*,
                                     wv2::PermissionRequestedEventArgs*>(
        wv2::IID_PermissionRequestedEventHandler,
        [](wv2::WebView*, wv2::PermissionRequestedEventArgs* args) {
          int kind = wv2::kPermissionUnknown;
          if (FAILED(args->get_PermissionKind(&kind)) || kind != wv2::kPermissionNotifications) return S_OK;
          LPWSTR raw = nullptr;
          const std::wstring uri = SUCCEEDED(args->get_Uri(&raw)) ? takeTaskMemString(raw) : std::wstring();
          args->put_State(isOnOrigin(uri, kOrigin) ? wv2::kPermissionAllow : wv2::kPermissionDeny);
          return S_OK;
        },
        failureSink());
    hr = webview_->add_PermissionRequested(onPermission, &token);
    onPermission->Release();
    check(hr, "ICoreWebView2::add_PermissionRequested");

    // The page's only message to us: its alarm schedule (and its own sound), taken
    // from our origin only and read as untrusted text.
    auto* onMessage = new Handler<wv2::WebMessageReceivedEventHandler, wv2::WebView*,
                                  wv2::WebMessageReceivedEventArgs*>(
        wv2::IID_WebMessageReceivedEventHandler,
        [this](wv2::WebView*, wv2::WebMessageReceivedEventArgs* args) {
          LPWSTR raw = nullptr;
          const std::wstring source = SUCCEEDED(args->get_Source(&raw)) ? takeTaskMemString(raw) : std::wstring();
          if (!isOnOrigin(source, kOrigin)) return S_OK;
          raw = nullptr;
          if (FAILED(args->TryGetWebMessageAsString(&raw))) return S_OK;  // not a string: not ours
          watcher_.pageSaid(toUtf8(takeTaskMemString(raw)));
          return S_OK;
        },
        failureSink());
    hr = webview_->add_WebMessageReceived(onMessage, &token);
    onMessage->Release();
    check(hr, "ICoreWebView2::add_WebMessageReceived");

    const unsigned generation = generation_;
    auto* onFailed = new Handler<wv2::ProcessFailedEventHandler, wv2::WebView*, wv2::ProcessFailedEventArgs*>(
        wv2::IID_ProcessFailedEventHandler,
        [this, generation](wv2::WebView*, wv2::ProcessFailedEventArgs* args) {
          if (!hwnd_) return S_OK;
          int kind = -1;
          // Not from inside the runtime's call: the window's own message does it.
          if (SUCCEEDED(args->get_ProcessFailedKind(&kind)) && recoveryFor(kind) != Recovery::None)
            PostMessageW(hwnd_, kRecoverMessage, static_cast<WPARAM>(kind), generation);
          return S_OK;
        },
        failureSink());
    hr = webview_->add_ProcessFailed(onFailed, &token);
    onFailed->Release();
    check(hr, "ICoreWebView2::add_ProcessFailed");

    fitWebViewToWindow();
    check(webview_->Navigate(entryUri(recovering_).c_str()), "ICoreWebView2::Navigate");
  }

  // Every request for our origin is answered from the embedded files; the body is
  // the decompressed file, so no Content-Encoding is ever sent.
  HRESULT serve(wv2::WebResourceRequestedEventArgs* args) {
    ComRef<wv2::WebResourceRequest> request;
    LPWSTR raw = nullptr;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(&raw))) return S_OK;
    const std::wstring uri = takeTaskMemString(raw);
    std::optional<Response> fired = watcher_.answer(uri, kOrigin);
    const Response response = fired ? std::move(*fired) : answer(files_, toUtf8(uri), toUtf8(kOrigin));

    ComRef<IStream> body;
    body.reset(SHCreateMemStream(reinterpret_cast<const BYTE*>(response.body.data()),
                                 static_cast<UINT>(response.body.size())));
    if (!body) return E_OUTOFMEMORY;
    ComRef<wv2::WebResourceResponse> reply;
    const HRESULT hr = environment_->CreateWebResourceResponse(body.get(), response.status,
                                                               reasonPhrase(response.status),
                                                               headerBlock(response).c_str(), reply.put());
    if (FAILED(hr)) return hr;
    return args->put_Response(reply.get());
  }

  void showDocumentTitle(const std::wstring& documentTitle) {
    SetWindowTextW(hwnd_, windowTitleFor(documentTitle, title_).c_str());
    if (isAlarmTitle(documentTitle) && GetForegroundWindow() != hwnd_) {
      // Until the user comes back to the window, its taskbar button keeps flashing.
      FLASHWINFO flash{sizeof flash, hwnd_, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
      FlashWindowEx(&flash);
    }
  }

  // The window closes for good: the webview first, so that its browser process
  // writes what it still holds, then the window (and with it the message loop).
  // Reached again while it waits (a second close, the session ending meanwhile),
  // it changes nothing.
  void closeForGood() {
    if (closing_) return;
    closing_ = true;
    ShowWindow(hwnd_, SW_HIDE);
    closeWebViewAndWait();
    DestroyWindow(hwnd_);
  }

  // Closes the webview and waits, at most kBrowserExitWaitMs and handling
  // messages meanwhile, for its browser process to end: it writes local storage
  // on a timer of its own and, as it ends, whatever is left. Runtimes since
  // 1.0.992.28 tell when it has ended; with an older one its process is watched.
  void closeWebViewAndWait() {
    if (!controller_) {
      stopWatchingBrowserExit();
      return;
    }
    HANDLE process = nullptr;
    UINT32 pid = 0;
    if (!environment5_ && webview_ && SUCCEEDED(webview_->get_BrowserProcessId(&pid)) && pid)
      process = OpenProcess(SYNCHRONIZE, FALSE, pid);

    controller_->Close();
    controller_.reset();
    webview_.reset();
    if ((environment5_ && !browserExited_) || process) waitForBrowserExit(process);
    stopWatchingBrowserExit();
    if (process) CloseHandle(process);
  }

  void waitForBrowserExit(HANDLE process) {
    const ULONGLONG deadline = GetTickCount64() + kBrowserExitWaitMs;
    bool quit = false;
    WPARAM quitCode = 0;
    while (!browserExited_) {
      const DWORD left = millisecondsLeft(GetTickCount64(), deadline);
      if (left == 0) break;
      const DWORD woke = MsgWaitForMultipleObjectsEx(process ? 1 : 0, process ? &process : nullptr, left, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE);
      if (woke != WAIT_OBJECT_0 + (process ? 1 : 0)) break;  // the process ended, time is up, or a failure
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          // Kept for the main loop, which ends once the window is gone.
          quit = true;
          quitCode = msg.wParam;
          continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
  }

  void fitWebViewToWindow() {
    if (!controller_) return;
    RECT client;
    GetClientRect(hwnd_, &client);
    controller_->put_Bounds(client);
  }

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
  }

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_GETMINMAXINFO: {
        const UINT dpi = dpiOfWindow(hwnd_);
        const SIZE least = outerSizeFor(scaleToDpi(app_.window.minWidth, dpi),
                                        scaleToDpi(app_.window.minHeight, dpi), kStyle, kExStyle, dpi);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{least.cx, least.cy};
        return 0;
      }
      case WM_DPICHANGED: {
        // Moving to a monitor of another scale: Windows suggests the rectangle
        // that keeps the logical size.
        const RECT* r = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_SIZE:
        fitWebViewToWindow();
        return 0;
      case kRecoverMessage:
        recover(static_cast<int>(wParam), static_cast<unsigned>(lParam));
        return 0;
      case kOpenLinksMessage:
        while (!linksToOpen_.empty()) {
          const std::wstring uri = std::move(linksToOpen_.front());
          linksToOpen_.pop_front();
          openInDefaultBrowser(uri);
        }
        return 0;
      case WM_MOVE:
        if (controller_) controller_->NotifyParentWindowPositionChanged();
        return 0;
      case WM_SETFOCUS:
        if (controller_) controller_->MoveFocus(wv2::kMoveFocusProgrammatic);
        return 0;
      case WM_CLOSE:
      case WM_QUERYENDSESSION:
      case WM_ENDSESSION:
        // While the webview starts there is nothing yet to write.
        if (!running_) {
          if (message == WM_CLOSE) return DefWindowProcW(hwnd_, message, wParam, lParam);
          return message == WM_QUERYENDSESSION ? TRUE : 0;
        }
        // The runtime's processes may be ended before this window hears of the
        // session's end: no new webview is made for them while it is under way,
        // and one that was called off gets its webview back if it died meanwhile.
        if (message == WM_QUERYENDSESSION) sessionEnding_ = true;
        if (message == WM_ENDSESSION && !wParam) {
          sessionEnding_ = false;
          if (browserExited_ && !closing_) PostMessageW(hwnd_, kRecoverMessage, wv2::kBrowserProcessExited, generation_);
        }
        switch (endingFor(message, wParam)) {
          case Ending::AllowSessionEnd:
            return TRUE;
          case Ending::CloseWebViewFirst:
            if (message == WM_ENDSESSION) sessionEnded_ = true;
            closeForGood();
            return 0;
          case Ending::None:
            return 0;
        }
        return 0;
      case WM_DESTROY:
        if (controller_) controller_->Close();
        controller_.reset();
        webview_.reset();
        if (running_) PostQuitMessage(0);
        return 0;
      case WM_NCDESTROY: {
        HWND gone = hwnd_;
        SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
        hwnd_ = nullptr;
        return DefWindowProcW(gone, message, wParam, lParam);
      }
      default:
        if (message == bringToFrontMessage()) {
          // While the webview starts the window is still hidden: the second start
          // is told to wait, since this start may yet fail (and let go). A window
          // that is closing says no: the second start tries again until this copy
          // has gone (its patience outlasts kBrowserExitWaitMs) and then runs itself.
          if (closing_) return 0;
          if (!running_) return kStillStarting;
          bringToFront(hwnd_);
          return kBroughtToFront;
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
  }

  const AppContext& app_;
  std::wstring title_;
  std::wstring windowClass_;
  const EmbeddedFileTable& files_;
  HWND hwnd_ = nullptr;
  Watcher& watcher_;
  bool ready_ = false, running_ = false, closing_ = false, browserExited_ = false, sessionEnded_ = false;
  bool sessionEnding_ = false, recovering_ = false, asking_ = false;
  std::string error_;
  wv2::CreateEnvironmentInternal createEnvironment_ = nullptr;
  std::wstring dataFolder_, targetVersion_;
  // Each webview made (the first, and each after a browser process died) has a
  // generation; events of an older one are ignored.
  unsigned generation_ = 0;
  PageCrashes crashes_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  ComRef<wv2::Environment5> environment5_;
  wv2::EventToken exitToken_{};
  ComRef<wv2::Environment> environment_;
  ComRef<wv2::Controller> controller_;
  ComRef<wv2::WebView> webview_;
  std::deque<std::wstring> linksToOpen_;
};

}  // namespace

namespace {

// The window, made anew each time the player wants it, and the watch in between,
// until the program ends; `instance` is held meanwhile.
// `missedNote`: what passed while nothing watched, told from an icon of the window.
int runWithWindow(const AppContext& app, Watcher& watcher, const std::wstring& dataFolder,
                  std::optional<std::wstring> missedNote = std::nullopt) {
  ComApartment com;

  // The runtime is found before any window exists, so a missing one leaves
  // nothing on the screen.
  const RuntimeChoice runtime = chooseRuntime(readRuntimeRegistrations(), [](const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  });
  HMODULE dll = LoadLibraryExW(runtime.dllPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) fail("loading " + toUtf8(runtime.dllPath), HRESULT_FROM_WIN32(GetLastError()));
  auto createEnvironment = reinterpret_cast<wv2::CreateEnvironmentInternal>(
      reinterpret_cast<void*>(GetProcAddress(dll, "CreateWebViewEnvironmentWithOptionsInternal")));
  if (!createEnvironment)
    throw StartError(toUtf8(runtime.dllPath) + " has no CreateWebViewEnvironmentWithOptionsInternal export");

  int status = 0;
  for (;;) {
    bool sessionEnded = false;
    {
      MainWindow window(app, watcher);
      window.create();
      window.startWebView(createEnvironment, dataFolder, kMinimumRuntimeVersion);
      window.show();
      // A balloon needs an icon; it stays beside the window until the window closes.
      std::unique_ptr<TrayIcon> noteIcon;
      if (missedNote) {
        noteIcon = std::make_unique<TrayIcon>(window.handle(), WM_APP + 21);
        if (noteIcon->show()) noteIcon->notify(L"Agrolik", plainText(*missedNote));
        missedNote.reset();
      }

      MSG msg;
      BOOL got;
      while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      status = got < 0 ? 1 : static_cast<int>(msg.wParam);
      sessionEnded = window.sessionEnded();
    }
    // The page watched until now; later alarms are the watch's, or are told as missed.
    watcher.watchedUntilNow();
    // The window and its webview are gone; alarms still to come keep the program on watch.
    if (status != 0 || sessionEnded || !watcher.shouldWatch()) break;
    if (watcher.keepWatch() == WatchEnd::Quit) break;
  }
  return status;
}

}  // namespace

int runMainWindow(const AppContext& app) {
  enablePerMonitorDpiAwareness();
  // One copy per player: a second start brings the running window forward and ends
  // before it touches the webview or the data folder.
  const SingleInstance instance(toWide(app.identifier), mainWindowClass(currentUserSid()).c_str(),
                                std::chrono::milliseconds(5000), std::chrono::milliseconds(kStartLimitMs + 5000));
  if (instance.start() == Start::HandedOver) return 0;
  if (instance.start() == Start::Unreachable) {
    tellAlreadyRunning();
    return 0;
  }
  const std::wstring dataFolder = userDataFolder(app.identifier);
  Watcher watcher(app.files ? *app.files : compiledInFiles(), dataFolder);
  // What passed while nothing watched is told before the page comes, which then
  // finds it in the hand-over for its note rather than ringing it.
  std::optional<std::wstring> missedNote = watcher.catchUpAtStart();
  return runWithWindow(app, watcher, dataFolder, std::move(missedNote));
}

int runLoginWatch(const AppContext& app) {
  enablePerMonitorDpiAwareness();
  // Another copy runs: it watches already, and nothing of it is brought forward.
  const SingleInstance instance(toWide(app.identifier), mainWindowClass(currentUserSid()).c_str(),
                                std::chrono::milliseconds(0), std::chrono::milliseconds(0), WhenRunning::LeaveIt);
  if (instance.start() != Start::First) return 0;
  const std::wstring dataFolder = userDataFolder(app.identifier);
  Watcher watcher(app.files ? *app.files : compiledInFiles(), dataFolder);
  // No webview and no runtime: only what the player asks for later needs them.
  if (!watcher.takeKeptSchedule()) return 0;
  if (watcher.keepWatch() == WatchEnd::Quit) return 0;
  return runWithWindow(app, watcher, dataFolder);
}

}  // namespace agrolik
