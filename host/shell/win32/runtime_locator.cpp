/*
 * Locates a usable Evergreen WebView2 runtime from the registry and disk, without the loader DLL.
 * readRuntimeRegistrations gathers each registration's version and candidate install folders from
 * three registry places. chooseRuntime takes that list and a caller-supplied file check, and
 * returns the newest registration at or above kMinimumRuntimeVersion whose
 * EmbeddedBrowserWebView.dll exists. Otherwise it throws a RuntimeProblem that says whether the
 * runtime is absent, too old or missing its files. compareVersions orders the dotted versions used
 * throughout.
 */
#include "shell/win32/runtime_locator.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <optional>

#include "app/app_context.h"
#include "shell/win32/text.h"

namespace agrolik::win32 {
namespace {

// Splits "101.0.1210.39" into {101, 0, 1210, 39}. Returns nullopt for empty text, a non-digit, or
// an empty part such as "1..2" or "1.". The loop runs while i <= size so that the empty part after
// a trailing dot is still examined and rejected.
std::optional<std::vector<unsigned long>> versionParts(const std::wstring& v) {
  std::vector<unsigned long> parts;
  std::size_t i = 0;
  if (v.empty()) return std::nullopt;
  while (i <= v.size()) {
    std::size_t j = i;
    unsigned long n = 0;
    while (j < v.size() && v[j] >= L'0' && v[j] <= L'9') n = n * 10 + (v[j++] - L'0');
    if (j == i) return std::nullopt;  // empty part or a stray character
    parts.push_back(n);
    if (j == v.size()) break;
    if (v[j] != L'.') return std::nullopt;
    i = j + 1;
  }
  return parts;
}

// Adds a backslash only when `a` does not already end in a separator. An empty `a` yields `b`
// unchanged.
std::wstring joinPath(std::wstring a, const std::wstring& b) {
  if (!a.empty() && a.back() != L'\\' && a.back() != L'/') a += L'\\';
  return a + b;
}

}  // namespace

int compareVersions(const std::wstring& a, const std::wstring& b) {
  const auto pa = versionParts(a), pb = versionParts(b);
  // If either side fails to parse, a parsable version is newer than an unparsable one, and two
  // unparsable texts are equal. For example, a = "x", b = "1.0" gives 0 - 1 = -1.
  if (!pa || !pb) return (pa ? 1 : 0) - (pb ? 1 : 0);
  const std::size_t n = pa->size() > pb->size() ? pa->size() : pb->size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned long x = i < pa->size() ? (*pa)[i] : 0, y = i < pb->size() ? (*pb)[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// Chosen at compile time from the target's macros. Any target that is not ARM64 or x64 falls to
// "x86".
const wchar_t* runtimeArchFolder() {
#if defined(__aarch64__) || defined(_M_ARM64)
  return L"arm64";
#elif defined(__x86_64__) || defined(_M_X64)
  return L"x64";
#else
  return L"x86";
#endif
}

RuntimeChoice chooseRuntime(const std::vector<RuntimeRegistration>& found,
                            const std::function<bool(const std::wstring&)>& fileExists) {
  const std::string page = toUtf8(kRuntimeDownloadPage);
  // Each RuntimeProblem carries an English technical description and a Polish message for the
  // player.
  if (found.empty())
    throw RuntimeProblem("no Microsoft Edge WebView2 runtime is installed (no EdgeUpdate client " +
                             toUtf8(kRuntimeClientId) + " in HKLM or HKCU)",
                         "Brakuje składnika Microsoft Edge WebView2 Runtime, w którym Agrolik wyświetla swoje "
                         "okno. Pobierz go bezpłatnie ze strony Microsoftu: " + page +
                             " („Evergreen Bootstrapper”), zainstaluj i uruchom Agrolika ponownie. "
                             "Wystarczy też instalacja tylko dla Twojego konta, bez administratora.");
  std::optional<RuntimeChoice> best;
  std::wstring newestSeen, problems;
  for (const RuntimeRegistration& r : found) {
    // Tracks the newest version among all registrations, including those below the minimum or
    // without files, so the too-old message can report it.
    if (newestSeen.empty() || compareVersions(r.version, newestSeen) > 0) newestSeen = r.version;
    // A registration below the minimum is skipped without adding to `problems`.
    if (compareVersions(r.version, kMinimumRuntimeVersion) < 0) continue;
    // This `found` shadows the parameter for the rest of the loop body.
    std::optional<std::wstring> found;
    std::wstring missing;
    for (const std::wstring& location : r.locations) {
      if (location.empty()) continue;
      // Builds location\version\EBWebView\arch\EmbeddedBrowserWebView.dll, e.g.
      // ...\Application\101.0.1210.39\EBWebView\x64\EmbeddedBrowserWebView.dll.
      const std::wstring dll = joinPath(joinPath(joinPath(joinPath(location, r.version), L"EBWebView"),
                                                 runtimeArchFolder()),
                                        L"EmbeddedBrowserWebView.dll");
      // The first location holding the DLL wins, so the order of `locations` decides.
      if (fileExists(dll)) {
        found = dll;
        break;
      }
      missing += (missing.empty() ? L"" : L", ") + dll + L" is missing";
    }
    if (!found) {
      // Appends "; <where>: <missing paths>" for the technical message. A registration with no
      // locations reports "no install location".
      problems += L"; " + r.where + L": " + (missing.empty() ? L"no install location" : missing);
      continue;
    }
    // A strictly newer version is needed to replace the best, so on equal versions the earlier
    // registration in the list is kept.
    if (!best || compareVersions(r.version, best->version) > 0) best = RuntimeChoice{r.version, *found};
  }
  if (best) return *best;
  // No usable runtime is left. If even the newest registration is below the minimum (an unparsable
  // one counts as below), the runtime is too old. Otherwise one met the minimum but lacked its
  // DLL.
  if (compareVersions(newestSeen, kMinimumRuntimeVersion) < 0)
    throw RuntimeProblem("the Microsoft Edge WebView2 runtime is too old (" + toUtf8(newestSeen) + ", at least " +
                             toUtf8(kMinimumRuntimeVersion) + " is needed)",
                         "Składnik Microsoft Edge WebView2 Runtime na tym komputerze jest za stary (wersja " +
                             toUtf8(newestSeen) + ", potrzebna co najmniej " + toUtf8(kMinimumRuntimeVersion) +
                             "). Zaktualizuj go ze strony Microsoftu: " + page +
                             " i uruchom Agrolika ponownie.");
  // `problems` begins with "; ", so its entries follow the main sentence directly.
  throw RuntimeProblem("the Microsoft Edge WebView2 runtime is registered but not usable" + toUtf8(problems),
                       "Składnik Microsoft Edge WebView2 Runtime jest zarejestrowany, ale brakuje jego plików. "
                       "Zainstaluj go ponownie ze strony Microsoftu: " + page + " i uruchom Agrolika ponownie.");
}

namespace {

// Reads one string value, or nullopt when the key or value is missing, not REG_SZ/REG_EXPAND_SZ,
// or empty. The first query only learns the size. The buffer gets one extra wchar_t so that a
// value stored without a terminator still ends, and the length is cut at the first null within the
// returned bytes. REG_EXPAND_SZ is returned unexpanded.
std::optional<std::wstring> readString(HKEY root, REGSAM view, const std::wstring& subKey, const wchar_t* name) {
  HKEY key;
  if (RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return std::nullopt;
  std::wstring value;
  DWORD type = 0, bytes = 0;
  LSTATUS st = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
  if (st == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 0) {
    value.resize(bytes / sizeof(wchar_t) + 1);
    st = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes);
    value.resize(st == ERROR_SUCCESS ? wcsnlen(value.c_str(), bytes / sizeof(wchar_t)) : 0);
  }
  RegCloseKey(key);
  if (st != ERROR_SUCCESS || value.empty()) return std::nullopt;
  return value;
}

// The folder of one installed version ends in that version; its parent is the
// install location.
std::wstring parentFolder(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  // Trailing separators were stripped first, so "C:\a\101.0\" gives "C:\a". A path with no
  // separator gives "", which the caller drops.
  const auto cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// Where the installer puts the runtime when the registry names no folder.
std::wstring defaultLocation(const KNOWNFOLDERID& base) {
  PWSTR path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(base, 0, nullptr, &path)))
    folder = std::wstring(path) + L"\\Microsoft\\EdgeWebView\\Application";
  // Called whether or not the lookup succeeded. The API asks for the returned buffer to be freed
  // either way, and a null pointer is accepted.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

std::vector<RuntimeRegistration> readRuntimeRegistrations() {
  // Clients holds "pv" and "location"; ClientState holds "EBWebView", the path of one version's
  // folder.
  const std::wstring clients = std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\") + kRuntimeClientId;
  const std::wstring state = std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\ClientState\\") + kRuntimeClientId;
  struct Place {
    HKEY root;
    REGSAM view;
    const wchar_t* name;
  };
  // Per-machine installs live in the 32-bit view (WOW6432Node on 64-bit Windows);
  // per-user installs in HKCU, which has one view only.
  const Place places[] = {
      {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"HKLM\\SOFTWARE\\WOW6432Node"},
      {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"HKLM\\SOFTWARE"},
      {HKEY_CURRENT_USER, 0, L"HKCU\\SOFTWARE"},
  };
  std::vector<RuntimeRegistration> found;
  for (const Place& p : places) {
    const auto version = readString(p.root, p.view, clients, L"pv");
    // "0.0.0.0" is what an uninstalled runtime leaves behind.
    if (!version || compareVersions(*version, L"0.0.0.0") == 0) continue;
    // A stale value in one place must not hide the runtime that another names.
    std::vector<std::wstring> locations;
    // Candidates are kept in this order, and empty ones are dropped, so a place may end up with no
    // locations at all.
    for (const std::wstring& candidate :
         {readString(p.root, p.view, clients, L"location").value_or(L""),
          parentFolder(readString(p.root, p.view, state, L"EBWebView").value_or(L"")),
          defaultLocation(p.root == HKEY_CURRENT_USER ? FOLDERID_LocalAppData : FOLDERID_ProgramFilesX86)})
      if (!candidate.empty()) locations.push_back(candidate);
    // `where` is the readable key path, used only in messages.
    found.push_back({std::wstring(p.name) + L"\\Microsoft\\EdgeUpdate\\Clients\\" + kRuntimeClientId,
                     *version, std::move(locations)});
  }
  return found;
}

}  // namespace agrolik::win32
