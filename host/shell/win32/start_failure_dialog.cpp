// A failed start of the Windows program is told in a message box: the program has
// no console, so the line on stderr reaches no one who double-clicked it. A missing
// or outdated runtime comes with the offer to open Microsoft's download page.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app/app_context.h"
#include "shell/shell.h"
#include "shell/win32/runtime_locator.h"
#include "shell/win32/text.h"

namespace agrolik {

using win32::toWide;

void tellStartFailure(const StartError& error) {
  try {
    const std::string advice = error.advice().empty() ? std::string(kGeneralStartAdvice) : error.advice();
    const bool offerPage = dynamic_cast<const win32::RuntimeProblem*>(&error) != nullptr;
    std::wstring text = toWide(kStartFailureHeading) + L"\n\n" + toWide(advice) + L"\n\nSzczegóły: " +
                        toWide(error.what());
    if (offerPage) text += L"\n\n„OK” otworzy stronę pobierania w przeglądarce, „Anuluj” tylko zamknie to okno.";
    const int answer = MessageBoxW(nullptr, text.c_str(), toWide(kStartFailureTitle).c_str(),
                                   (offerPage ? MB_OKCANCEL : MB_OK) | MB_ICONERROR | MB_SETFOREGROUND);
    if (offerPage && answer == IDOK)
      ShellExecuteW(nullptr, L"open", win32::kRuntimeDownloadPage, nullptr, nullptr, SW_SHOWNORMAL);
  } catch (...) {
    // stderr has said it already.
  }
}

// Help and the version go where they were asked from: a pipe or file when
// redirected, else the console the program was typed in, else (started from
// Explorer or a shortcut) a message box.
void printForUser(const std::string& text, bool toStderr) {
  const DWORD which = toStderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  HANDLE out = GetStdHandle(which);
  if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) {
    FILE* stream = toStderr ? stderr : stdout;
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
    return;
  }
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      const std::wstring wide = L"\r\n" + toWide(text);
      DWORD written = 0;
      WriteConsoleW(console, wide.c_str(), static_cast<DWORD>(wide.size()), &written, nullptr);
      CloseHandle(console);
      FreeConsole();
      return;
    }
    FreeConsole();
  }
  MessageBoxW(nullptr, toWide(text).c_str(), L"Agrolik", MB_OK | (toStderr ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace agrolik
