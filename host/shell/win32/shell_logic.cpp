/*
 * Holds the window-free decisions of the Win32 shell. They cover pixel scaling and centring, which
 * messages end the program, time left before a deadline, origin checks that send foreign http(s)
 * links to the default browser, the title-bar text, and the header block and reason phrase handed
 * to WebView2.
 */
#include "shell/win32/shell_logic.h"

#include "shell/win32/text.h"

namespace agrolik::win32 {

int scaleToDpi(int logical, UINT dpi) {
  // MulDiv rounds to nearest. For example, 100 logical at 144 DPI gives 150, and 101 at 120 DPI
  // gives 126.25, shown as 126.
  return MulDiv(logical, static_cast<int>(dpi), static_cast<int>(kBaseDpi));
}

RECT centredIn(const RECT& workArea, int outerWidth, int outerHeight) {
  const long areaW = workArea.right - workArea.left, areaH = workArea.bottom - workArea.top;
  // For a 1920-wide area and a 2000-wide window, left = (1920 - 2000) / 2 = -40, which is clamped
  // to the area's left edge. Only left and top are clamped; the right and bottom may overflow.
  long left = workArea.left + (areaW - outerWidth) / 2;
  long top = workArea.top + (areaH - outerHeight) / 2;
  if (left < workArea.left) left = workArea.left;
  if (top < workArea.top) top = workArea.top;
  return RECT{left, top, left + outerWidth, top + outerHeight};
}

Ending endingFor(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_CLOSE: return Ending::CloseWebViewFirst;
    case WM_QUERYENDSESSION: return Ending::AllowSessionEnd;
    // A zero wParam means the session end was called off.
    case WM_ENDSESSION: return wParam ? Ending::CloseWebViewFirst : Ending::None;
    default: return Ending::None;
  }
}

DWORD millisecondsLeft(ULONGLONG now, ULONGLONG deadline) {
  // A deadline already reached gives 0.
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

namespace {

// Lowers ASCII letters only, which is enough for schemes and host names.
wchar_t lowerAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool startsWithNoCase(std::wstring_view s, std::wstring_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (lowerAscii(s[i]) != lowerAscii(prefix[i])) return false;
  return true;
}

}  // namespace

bool isOnOrigin(std::wstring_view uri, std::wstring_view origin) {
  // A match needs the origin text followed by the end of the URI, '/', '?' or '#'.
  if (!startsWithNoCase(uri, origin)) return false;
  // "http://agrolik.localhost.example/" starts with the origin's text too.
  return uri.size() == origin.size() || std::wstring_view(L"/?#").find(uri[origin.size()]) != std::wstring_view::npos;
}

bool opensInDefaultBrowser(std::wstring_view uri, std::wstring_view origin) {
  // Only http and https are considered, so other schemes never open in the default browser here.
  const bool web = startsWithNoCase(uri, L"http://") || startsWithNoCase(uri, L"https://");
  return web && !isOnOrigin(uri, origin);
}

bool isAlarmTitle(std::wstring_view documentTitle) {
  // Compared exactly; in UTF-16 the bell is a surrogate pair, matched as two code units.
  return documentTitle.starts_with(L"\U0001F514");  // the bell, U+1F514
}

std::wstring windowTitleFor(std::wstring_view documentTitle, std::wstring_view windowTitle) {
  return std::wstring(isAlarmTitle(documentTitle) ? documentTitle : windowTitle);
}

std::wstring headerBlock(const Response& response) {
  std::wstring block;
  for (const auto& [name, value] : response.headers) {
    // CR LF goes only between lines, so there is no trailing one, and no headers give an empty
    // block.
    if (!block.empty()) block += L"\r\n";
    block += toWide(name) + L": " + toWide(value);
  }
  return block;
}

const wchar_t* reasonPhrase(int status) {
  switch (status) {
    case 200: return L"OK";
    case 404: return L"Not Found";
    case 500: return L"Internal Server Error";
    // Any other status gets an empty reason phrase.
    default: return L"";
  }
}

}  // namespace agrolik::win32
