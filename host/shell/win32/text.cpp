/*
 * Converts between UTF-8 and UTF-16 by calling each Win32 function twice: once for the size, then
 * to fill the buffer. It also turns an HRESULT into its hex number followed by the system's
 * English text.
 */
#include "shell/win32/text.h"

#include <cstdio>

namespace agrolik::win32 {

std::wstring toWide(std::string_view utf8) {
  if (utf8.empty()) return {};
  // A call without a buffer returns the number of UTF-16 units needed. On failure it returns zero,
  // and the result is an empty string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

std::string toUtf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string describeHresult(HRESULT hr) {
  char number[16];
  // Cast to unsigned so a failure code prints as eight hex digits, such as 0x80070002, rather than
  // as a negative number.
  std::snprintf(number, sizeof number, "0x%08lX", static_cast<unsigned long>(hr));
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT),
                                 reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // `n` counts the characters FormatMessageW wrote. With no system text, `text` stays null and `n`
  // is zero, which leaves the message empty.
  std::wstring message(text ? text : L"", n);
  if (text) LocalFree(text);
  // System messages end in a line break, which is stripped so the text closes neatly inside the
  // parentheses.
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
    message.pop_back();
  return message.empty() ? std::string(number) : std::string(number) + " (" + toUtf8(message) + ")";
}

}  // namespace agrolik::win32
