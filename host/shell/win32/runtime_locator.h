// Finding the installed Evergreen WebView2 runtime without Microsoft's loader DLL.
#pragma once

#include "app/app_context.h"

#include <functional>
#include <string>
#include <vector>

namespace agrolik::win32 {

// The oldest runtime this shell accepts and asks for. The newest interface it calls,
// ICoreWebView2Controller4 (refusing external drops), came with SDK 1.0.1185.39,
// which needs runtime 100.0.1185.39; the shell asks for the May 2022 runtime
// 101.0.1210.39, a little later than that.
inline constexpr wchar_t kMinimumRuntimeVersion[] = L"101.0.1210.39";

// Microsoft's page with the runtime's installers, which the README names too.
inline constexpr wchar_t kRuntimeDownloadPage[] = L"https://developer.microsoft.com/microsoft-edge/webview2/";

// A start failure that installing or updating the runtime mends: the player is
// offered its download page.
struct RuntimeProblem : StartError {
  using StartError::StartError;
};

// The EdgeUpdate client under which the Evergreen runtime registers itself.
inline constexpr wchar_t kRuntimeClientId[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// One registration found in the registry.
struct RuntimeRegistration {
  std::wstring where;      // which key it came from, for messages
  std::wstring version;    // "pv"
  // Folders that may hold one folder per version, in the order they are tried:
  // the registration's "location", the parent of ClientState's "EBWebView", the
  // installer's default folder. The first that has the DLL is the one.
  std::vector<std::wstring> locations;
};

struct RuntimeChoice {
  std::wstring version;
  std::wstring dllPath;    // ...\<version>\EBWebView\<arch>\EmbeddedBrowserWebView.dll
};

// <0, 0, >0 as a is older than, the same as or newer than b; numbers compared one by
// one, a missing part counts as 0. Text that is not a dotted list of numbers sorts
// before every real version.
int compareVersions(const std::wstring& a, const std::wstring& b);

// The folder name of this build's processor inside EBWebView.
const wchar_t* runtimeArchFolder();

// Picks the newest registration whose version is at least the minimum and whose DLL
// exists in one of its candidate folders. Throws StartError with a description of
// what was missing otherwise.
RuntimeChoice chooseRuntime(const std::vector<RuntimeRegistration>& found,
                            const std::function<bool(const std::wstring&)>& fileExists);

// The registrations in HKLM (32- and 64-bit views) and HKCU, in that order.
std::vector<RuntimeRegistration> readRuntimeRegistrations();

}  // namespace agrolik::win32
