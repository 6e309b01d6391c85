/*
 * Wraps the single notification-area icon owned by a window. The constructor loads a small icon,
 * show adds the icon and switches it to version-4 events, setTooltip and notify only modify an
 * icon already shown, and the destructor removes it. Every call starts from base(), so the same
 * window and ID name the same icon each time. The tooltip is kept in `tip_`, so a later show after
 * Explorer restarts puts it back.
 */
#include "shell/win32/tray_icon.h"

#include <algorithm>

#include "shell/win32/watch_text.h"

namespace agrolik::win32 {
namespace {

constexpr UINT kIconId = 1;
constexpr int kIconResource = 32512;

template <std::size_t N>
void copyInto(wchar_t (&field)[N], const std::wstring& text) {
  // One unit is left for the terminator. For a 128-unit szTip, a 200-unit text becomes 126 units
  // plus an ellipsis.
  const std::wstring fitted = cutTo(text, N - 1);
  std::copy(fitted.begin(), fitted.end(), field);
  field[fitted.size()] = L'\0';
}

}  // namespace

UINT taskbarCreatedMessage() {
  // The function-local static registers the message once; later calls return the stored number.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

TrayIcon::TrayIcon(HWND owner, UINT callbackMessage) : owner_(owner), callback_(callbackMessage) {
  icon_ = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                        GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
}

TrayIcon::~TrayIcon() {
  if (shown_) {
    NOTIFYICONDATAW data = base();
    Shell_NotifyIconW(NIM_DELETE, &data);
  }
  if (icon_) DestroyIcon(icon_);
}

NOTIFYICONDATAW TrayIcon::base() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = owner_;
  data.uID = kIconId;
  return data;
}

bool TrayIcon::show() {
  NOTIFYICONDATAW data = base();
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = callback_;
  data.hIcon = icon_;
  copyInto(data.szTip, tip_);
  // After Explorer restarted the old icon is gone; a failed delete is expected.
  Shell_NotifyIconW(NIM_DELETE, &data);
  // `shown_` gates setTooltip and notify, and tells the destructor whether there is an icon to
  // delete.
  shown_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
  if (shown_) {
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
  }
  return shown_;
}

void TrayIcon::setTooltip(const std::wstring& tip) {
  tip_ = tip;
  if (!shown_) return;
  NOTIFYICONDATAW data = base();
  data.uFlags = NIF_TIP | NIF_SHOWTIP;
  copyInto(data.szTip, tip_);
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

void TrayIcon::notify(const std::wstring& title, const std::wstring& text) {
  if (!shown_) return;
  NOTIFYICONDATAW data = base();
  data.uFlags = NIF_INFO;
  copyInto(data.szInfoTitle, title);
  copyInto(data.szInfo, text);
  data.dwInfoFlags = NIIF_USER | NIIF_LARGE_ICON;
  data.hBalloonIcon = icon_;
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

UINT TrayIcon::runMenu(POINT at) {
  HMENU menu = CreatePopupMenu();
  // With no menu, 0 is returned, the same as when nothing is chosen.
  if (!menu) return 0;
  AppendMenuW(menu, MF_STRING, kTrayShow, L"Pokaż Agrolika");
  AppendMenuW(menu, MF_STRING, kTrayQuit, L"Zakończ");
  SetMenuDefaultItem(menu, kTrayShow, FALSE);
  // Without the foreground the menu would not close when the player clicks elsewhere.
  SetForegroundWindow(owner_);
  // TPM_RETURNCMD makes the chosen ID the return value, with no WM_COMMAND sent; 0 means the menu
  // was dismissed.
  const UINT chosen = static_cast<UINT>(TrackPopupMenuEx(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, owner_, nullptr));
  PostMessageW(owner_, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen;
}

}  // namespace agrolik::win32
