#include "shell/win32/watch_mode.h"

#include <cstdio>
#include <memory>
#include <variant>
#include <vector>

#include "shell/win32/login_watch.h"
#include "shell/win32/single_instance.h"
#include "shell/win32/text.h"
#include "shell/win32/tray_icon.h"
#include "shell/win32/watch_text.h"
#include "shell/win32/watch_timer.h"
#include "watch/alarm_text.h"

namespace agrolik::win32 {
namespace {

constexpr UINT kTrayMessage = WM_APP + 20;
// After the last alarm the icon stays while its notification can still be
// clicked, at most this long, and never cuts the sound short.
constexpr UINT kLingerMs = 30'000;
constexpr UINT_PTR kLingerTimer = 1;

void logLine(const std::string& line) {
  std::fputs(("agrolik: " + line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

// The hidden top-level window that owns the icon and hears the system: a clock
// change, a resume, the end of the session, Explorer starting again, a second start.
class WatchWindow {
 public:
  // `noteFile`: where it is noted that the player has been told, once, that the
  // program goes on with the window closed.
  // `missed`: told at once instead of the note, when the watch comes back at login.
  WatchWindow(watch::AlarmWatch& watch, AlarmSound& sound, std::wstring noteFile, std::wstring dataFolder,
              std::vector<watch::Alarm> missed)
      : watch_(watch),
        sound_(sound),
        noteFile_(std::move(noteFile)),
        dataFolder_(std::move(dataFolder)),
        missed_(std::move(missed)) {}

  WatchEnd run() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WatchWindow::windowProc;
    wc.hInstance = instance;
    const std::wstring windowClass = watchWindowClass(currentUserSid());
    wc.lpszClassName = windowClass.c_str();
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      logLine("the watch window class could not be registered; the alarms end with the window");
      return WatchEnd::Quit;
    }
    // Never shown, but top-level (not message-only): only those hear broadcasts.
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.c_str(), L"Agrolik", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            instance, this);
    if (!hwnd_) {
      logLine("the watch window could not be made; the alarms end with the window");
      return WatchEnd::Quit;
    }
    tray_ = std::make_unique<TrayIcon>(hwnd_, kTrayMessage);
    tray_->setTooltip(tooltip());
    if (!tray_->show()) logLine("no notification area: keeping watch without an icon");
    else if (!missed_.empty()) tray_->notify(L"Agrolik", plainText(catchUpMessage(missed_)));
    else tellOnce();
    catchUp();

    while (!end_) {
      HANDLE timer = timer_.handle();
      const DWORD woke = MsgWaitForMultipleObjectsEx(timer ? 1 : 0, timer ? &timer : nullptr, INFINITE, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE);
      if (timer && woke == WAIT_OBJECT_0) {
        catchUp();
        continue;
      }
      MSG msg;
      while (!end_ && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          end_ = WatchEnd::Quit;
          break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    sound_.stop();
    timer_.cancel();
    tray_.reset();
    DestroyWindow(hwnd_);
    return *end_;
  }

 private:
  // Fires what is due, then arms the timer to what comes next.
  void catchUp() {
    const std::vector<watch::Alarm> due = watch_.takeDue(unixMsNow());
    if (!due.empty()) {
      markWatched(dataFolder_, unixMsNow(), due);
      ring(due);
    }
    tray_->setTooltip(tooltip());
    if (const watch::Alarm* next = watch_.next()) {
      if (!timer_.armAt(next->dueMs)) logLine("the alarm timer could not be armed");
    } else {
      timer_.cancel();
      // The last one has rung: once its sound and notification have had their time, the program ends.
      if (!lingering_) {
        lingering_ = true;
        SetTimer(hwnd_, kLingerTimer, kLingerMs, nullptr);
      }
    }
  }

  std::wstring tooltip() const {
    const watch::Alarm* next = watch_.next();
    if (!next) return L"Agrolik";
    return trayTooltip(toWide(next->name), localTimeOf(next->dueMs), localTimeOf(unixMsNow()));
  }

  void tellOnce() {
    if (GetFileAttributesW(noteFile_.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    tray_->notify(L"Alarmy dzwonią dalej",
                  L"Okno jest zamknięte, ale Agrolik działa w tle i zadzwoni o czasie. Zakończysz go z menu tej "
                  L"ikony: prawy przycisk, \u201EZakończ\u201D. Żeby czuwał także od zalogowania, włącz w "
                  L"ustawieniach \u201ECzuwaj nad alarmami od zalogowania\u201D.");
    HANDLE f = CreateFileW(noteFile_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
  }

  void ring(const std::vector<watch::Alarm>& due) {
    balloonGone_ = false;
    // Worded as the page's own notification, so a player sees one kind of message whether
    // the window was open or not.
    std::vector<std::string> names;
    for (const watch::Alarm& a : due) names.push_back(a.name);
    // The balloon keeps what fits its field; the names give way, never the ending.
    constexpr std::size_t kBalloonUnits = sizeof(NOTIFYICONDATAW::szInfo) / sizeof(wchar_t) - 1;
    tray_->notify(L"Agrolik", toWide(watch::alarmNotificationText(names, kBalloonUnits)));
    sound_.play(watch_.sound(), hwnd_);
  }

  void endIfDone() {
    if (lingering_ && !sound_.playing() && (balloonGone_ || lingerOver_)) end_ = WatchEnd::Quit;
  }

  void askToQuit() {
    std::vector<PendingAlarm> pending;
    for (const watch::Alarm& a : watch_.pending()) pending.push_back({toWide(a.name), localTimeOf(a.dueMs)});
    if (!pending.empty()) {
      std::wstring question = quitQuestion(pending, localTimeOf(unixMsNow()));
      if (runValueOn()) question += L" Przy następnym zalogowaniu Agrolik znów zacznie czuwać nad nimi.";
      if (MessageBoxW(hwnd_, question.c_str(), L"Agrolik", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 |
                                                               MB_SETFOREGROUND) != IDYES)
        return;
    }
    end_ = WatchEnd::Quit;
  }

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case kTrayMessage:
        switch (LOWORD(lParam)) {
          case NIN_SELECT:
          case NIN_KEYSELECT:
          case NIN_BALLOONUSERCLICK:
            end_ = WatchEnd::ShowWindow;
            break;
          case NIN_BALLOONTIMEOUT:
          case NIN_BALLOONHIDE:
            balloonGone_ = true;
            endIfDone();
            break;
          case WM_CONTEXTMENU: {
            const POINT at{static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))};
            const UINT chosen = tray_->runMenu(at);
            if (chosen == kTrayShow) end_ = WatchEnd::ShowWindow;
            else if (chosen == kTrayQuit) askToQuit();
            break;
          }
        }
        return 0;
      case MM_MCINOTIFY:
        sound_.stop();
        endIfDone();
        return 0;
      case WM_TIMER:
        if (wParam == kLingerTimer) {
          KillTimer(hwnd_, kLingerTimer);
          lingerOver_ = true;
          endIfDone();
        }
        return 0;
      case WM_TIMECHANGE:
        catchUp();
        return 0;
      case WM_POWERBROADCAST:
        if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) catchUp();
        return TRUE;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        // Nothing to write: the page's record still holds the alarms, and the next
        // start shows them running or, if missed, in its note.
        if (wParam) end_ = WatchEnd::Quit;
        return 0;
      case WM_CLOSE:
        return 0;
      default:
        if (message == bringToFrontMessage()) {
          // A second start: the window comes back (the starter allowed us the foreground).
          end_ = WatchEnd::ShowWindow;
          return kBroughtToFront;
        }
        if (message == taskbarCreatedMessage() && tray_) {
          tray_->show();
          catchUp();
          return 0;
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
  }

  static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* self = static_cast<WatchWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      self->hwnd_ = hwnd;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<WatchWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return self ? self->handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
  }

  watch::AlarmWatch& watch_;
  AlarmSound& sound_;
  std::wstring noteFile_;
  std::wstring dataFolder_;
  std::vector<watch::Alarm> missed_;
  HWND hwnd_ = nullptr;
  std::unique_ptr<TrayIcon> tray_;
  WatchTimer timer_;
  std::optional<WatchEnd> end_;
  bool lingering_ = false, balloonGone_ = false, lingerOver_ = false;
};

}  // namespace

Watcher::Watcher(const EmbeddedFileTable& files, std::wstring dataFolder)
    : dataFolder_(dataFolder), sound_(files, std::move(dataFolder)) {}

void Watcher::pageSaid(std::string_view utf8) {
  watch::Message message = watch::parseMessage(utf8);
  if (auto* schedule = std::get_if<watch::Schedule>(&message)) {
    keepSchedule(*schedule);
    if (schedule->watchAtLogin && *schedule->watchAtLogin != runValueOn())
      if (const std::optional<std::wstring> trouble = setRunValue(*schedule->watchAtLogin)) {
        logLine(toUtf8(*trouble));
        MessageBoxW(nullptr, trouble->c_str(), L"Agrolik", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
      }
    watch_.scheduleReceived(std::move(*schedule));
  } else if (auto* own = std::get_if<watch::OwnSound>(&message)) {
    if (!sound_.keepOwn(own->bytes)) logLine("the own alarm sound could not be kept in the data folder");
  } else {
    const auto& rejected = std::get<watch::Rejected>(message);
    if (faults_.firstOf(rejected.fault))
      logLine(std::string("a message from the page was ignored (") + watch::faultName(rejected.fault) +
              "): " + rejected.detail.substr(0, 200));
  }
}

std::optional<Response> Watcher::answer(const std::wstring& uri, const std::wstring& origin) {
  if (!isFiredListRequest(uri, origin)) return std::nullopt;
  Response r;
  r.headers = {{"Content-Type", "application/json"},
               {"Access-Control-Allow-Origin", toUtf8(origin)},
               {"Cache-Control", "no-store"}};
  watch_.handOverFired();
  std::vector<watch::Alarm> missed;
  if (std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder_, false)) missed = std::move(kept->missed);
  handedOver_ = true;
  r.body = watch::handOverJson(watch_.fired(), missed, runValueOn());
  return r;
}

void Watcher::keepSchedule(const watch::Schedule& schedule) {
  watch::KeptSchedule kept;
  // What the watch rang and what was told as missed stay until the page has been handed them.
  if (!handedOver_)
    if (std::optional<watch::KeptSchedule> old = readKeptSchedule(dataFolder_, false)) {
      kept.fired = std::move(old->fired);
      kept.missed = std::move(old->missed);
    }
  handedOver_ = false;
  kept.schedule = schedule;
  kept.watchedUntilMs = unixMsNow();  // the page in its window watches from here on
  writeKeptSchedule(dataFolder_, kept);
}

void Watcher::watchedUntilNow() { markWatched(dataFolder_, unixMsNow(), {}); }

std::optional<std::wstring> Watcher::catchUpAtStart() {
  std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder_, true);
  if (!kept) return std::nullopt;
  const std::int64_t now = unixMsNow();
  const watch::CatchUp catchUp = watch::catchUp(*kept, now);
  watch::recordCatchUp(*kept, catchUp, now);
  writeKeptSchedule(dataFolder_, *kept);
  if (catchUp.missed.empty()) return std::nullopt;
  return catchUpMessage(catchUp.missed);
}

bool Watcher::takeKeptSchedule() {
  std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder_, true);
  if (!kept) return false;
  const std::int64_t now = unixMsNow();
  watch::CatchUp catchUp = watch::catchUp(*kept, now);
  if (catchUp.nothingToDo()) return false;
  // Told once: recorded before it is said, so a crash cannot make it twice.
  watch::recordCatchUp(*kept, catchUp, now);
  writeKeptSchedule(dataFolder_, *kept);
  missed_ = std::move(catchUp.missed);
  watchFromMs_ = catchUp.watchFromMs;
  watch_.scheduleReceived(std::move(catchUp.watched));
  return true;
}

bool Watcher::shouldWatch() const { return watch_.shouldWatch(); }

WatchEnd Watcher::keepWatch() {
  // From the kept schedule, the alarms before its start were dealt with; after a close,
  // every alarm the page handed over is still to ring.
  if (watchFromMs_ >= 0) watch_.startWatch(watchFromMs_);
  else watch_.startWatch();
  watchFromMs_ = -1;
  CreateDirectoryW(dataFolder_.c_str(), nullptr);
  WatchWindow window(watch_, sound_, dataFolder_ + L"\\watch-note-shown", dataFolder_, std::move(missed_));
  missed_.clear();
  const WatchEnd end = window.run();
  watch_.stopWatch();
  watchedUntilNow();
  return end;
}

}  // namespace agrolik::win32
