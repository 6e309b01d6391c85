#include "shell/win32/single_instance.h"

#include <sddl.h>

#include <algorithm>

#include "shell/win32/watch_mode.h"

#include <vector>

namespace agrolik::win32 {

std::wstring instanceMutexName(std::wstring_view identifier, std::wstring_view userSid) {
  std::wstring name = L"Local\\";
  name += identifier;
  if (!userSid.empty()) {
    name += L'.';
    name += userSid;
  }
  return name;
}

std::wstring currentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return L"";
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size ? size : 1);
  std::wstring text;
  if (size && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    LPWSTR sid = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return text;
}

namespace {
std::wstring perUserClass(std::wstring name, std::wstring_view userSid) {
  if (!userSid.empty()) {
    name += L'.';
    name += userSid;
  }
  return name;
}
}  // namespace

std::wstring mainWindowClass(std::wstring_view userSid) { return perUserClass(L"AgrolikMainWindow", userSid); }

std::wstring watchWindowClass(std::wstring_view userSid) { return perUserClass(L"AgrolikWatch", userSid); }

UINT bringToFrontMessage() {
  static const UINT message = RegisterWindowMessageW(L"pl.agrolik.kalkulator.bring-to-front");
  return message;
}

SingleInstance::SingleInstance(std::wstring_view identifier, const wchar_t* windowClass,
                               std::chrono::milliseconds patience, std::chrono::milliseconds startingPatience,
                               WhenRunning whenRunning) {
  const std::wstring name = instanceMutexName(identifier, currentUserSid());
  const ULONGLONG begun = GetTickCount64();
  ULONGLONG deadline = begun + static_cast<ULONGLONG>(patience.count());
  for (;;) {
    mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (!mutex_ && error == ERROR_ACCESS_DENIED) {
      // A copy run as administrator made the mutex, and this one may not take it
      // whole. As Microsoft's documentation says, it is then opened for less: it
      // exists, so that copy runs (even where this user may not open it at all).
      mutex_ = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    } else if (!mutex_ || error != ERROR_ALREADY_EXISTS) {
      // No mutex at all (an object of another kind took the name): nothing to guard
      // with, so run as before rather than refuse the player their program.
      start_ = Start::First;
      return;
    }
    // Let go at once: a copy that is closing must be able to take the name's
    // object with it, so that this start can run once it has gone.
    if (mutex_) CloseHandle(mutex_);
    mutex_ = nullptr;
    if (whenRunning == WhenRunning::LeaveIt) {
      start_ = Start::Running;
      return;
    }

    HWND window = FindWindowW(windowClass, nullptr);
    // With the window closed while alarms run, the copy keeps watch in a hidden window.
    if (!window) window = FindWindowW(watchWindowClass(currentUserSid()).c_str(), nullptr);
    if (window) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      // This start came from the user and may take the foreground; it passes that on.
      AllowSetForegroundWindow(process);
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutW(window, bringToFrontMessage(), 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) {
        if (static_cast<LRESULT>(answer) == kBroughtToFront) {
          start_ = Start::HandedOver;
          return;
        }
        if (static_cast<LRESULT>(answer) == kStillStarting)
          deadline = std::max(deadline, begun + static_cast<ULONGLONG>(startingPatience.count()));
      }
    }
    if (GetTickCount64() >= deadline) {
      start_ = Start::Unreachable;
      return;
    }
    Sleep(100);
  }
}

SingleInstance::~SingleInstance() {
  if (mutex_) CloseHandle(mutex_);
}

void bringToFront(HWND window) {
  ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window);
  if (GetForegroundWindow() != window) {
    FLASHWINFO flash{sizeof flash, window, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
  }
}

void tellAlreadyRunning() {
  MessageBoxW(nullptr,
              L"Agrolik już działa.\n\nJego okno jest już otwarte na tym koncie. Przejdź do niego: drugi "
              L"egzemplarz się nie uruchomi, żeby dwa nie zapisywały naraz ustawień i alarmów.",
              L"Agrolik już działa", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace agrolik::win32
