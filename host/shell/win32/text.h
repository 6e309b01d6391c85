// UTF-8 <-> UTF-16 at the Win32 boundary, and readable HRESULTs for start failures.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace agrolik::win32 {

std::wstring toWide(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// "0x80070002 (The system cannot find the file specified.)", or just the number
// when Windows has no text for it.
std::string describeHresult(HRESULT hr);

}  // namespace agrolik::win32
