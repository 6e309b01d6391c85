// The program's icon in the notification area while it keeps watch: its tooltip,
// the notification it raises, and its menu.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

namespace agrolik::win32 {

// The commands of the icon's menu.
enum TrayCommand : UINT { kTrayShow = 1, kTrayQuit = 2 };

class TrayIcon {
 public:
  // Events reach `owner` as `callbackMessage`, in the form of notification-area
  // version 4: LOWORD(lParam) is the event (WM_CONTEXTMENU, NIN_SELECT,
  // NIN_BALLOONUSERCLICK, …), wParam the point for a menu.
  TrayIcon(HWND owner, UINT callbackMessage);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // Shows the icon (again, after Explorer restarted); false when the desktop has
  // no notification area, and the program keeps watch without it.
  bool show();
  void setTooltip(const std::wstring& tip);
  // A notification from the icon: `title` in bold, `text` below.
  void notify(const std::wstring& title, const std::wstring& text);
  // The icon's menu at `at`; the command chosen, or 0.
  UINT runMenu(POINT at);

 private:
  NOTIFYICONDATAW base() const;
  HWND owner_;
  UINT callback_;
  HICON icon_ = nullptr;
  std::wstring tip_;
  bool shown_ = false;
};

// Sent to every top-level window when Explorer (and so the notification area)
// has started again: the icon must be added anew.
UINT taskbarCreatedMessage();

}  // namespace agrolik::win32
