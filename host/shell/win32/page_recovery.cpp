/*
 * Maps a WebView2 ProcessFailed kind to the recovery step the shell takes, and shows the two
 * message boxes of that path. askToTryAgain asks the player whether to load the page again, and
 * tellRecoveryFailed explains that the program will close.
 */
#include "shell/win32/page_recovery.h"

#include <string>

#include "shell/win32/text.h"
#include "shell/win32/webview2_api.h"

namespace agrolik::win32 {

Recovery recoveryFor(int processFailedKind) {
  switch (processFailedKind) {
    case wv2::kBrowserProcessExited: return Recovery::NewWebView;
    case wv2::kRenderProcessExited: return Recovery::ReloadPage;
    default: return Recovery::None;  // a hang, or a helper process the runtime restarts itself
  }
}

constexpr wchar_t kTitle[] = L"Agrolik — strona przestała działać";

bool askToTryAgain(HWND owner) {
  // True only for the Retry button. Cancel, Escape or a box that fails to show (0) all count as
  // closing the program.
  return MessageBoxW(owner,
                     L"Strona Agrolika przestała działać.\n\n"
                     L"Zamykała się trzy razy w ciągu minuty, więc Agrolik nie wczytuje jej już sam. Alarmy i "
                     L"ustawienia są zapisane: wrócą, gdy strona się wczyta.\n\n"
                     L"„Ponów próbę” wczyta ją jeszcze raz, „Anuluj” zamknie program.",
                     kTitle, MB_RETRYCANCEL | MB_ICONWARNING | MB_SETFOREGROUND) == IDRETRY;
}

void tellRecoveryFailed(HWND owner, const char* technical) {
  const std::wstring text =
      L"Strona Agrolika przestała działać i nie udało się jej przywrócić, więc program się zamknie. Alarmy i "
      L"ustawienia są zapisane: uruchom Agrolika ponownie.\n\nSzczegóły: " + toWide(technical);
  // The technical detail goes after the Polish text, converted with toWide. The result is ignored
  // because the box has only OK.
  MessageBoxW(owner, text.c_str(), kTitle, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace agrolik::win32
