/*
 * Keeps the alarm schedule in a file in the data folder and manages the per-user Run registry
 * value that starts the program with the watch option at login. Reads are bounded in size and
 * handed to watch::readKept, writes go to a ".new" file that then replaces the kept one, and
 * markWatched combines the two to record fired alarms. Registry failures come back as Polish text
 * for the player, while file failures are logged to stderr. catchUpMessage turns missed alarms
 * into text using local weekdays and times.
 */
#include "shell/win32/login_watch.h"

#include <algorithm>
#include <cstdio>

#include "shell/win32/text.h"
#include "shell/win32/watch_text.h"
#include "watch/login_start.h"

namespace agrolik::win32 {
namespace {

// The per-user Run key; the value inside it is named by watch::kRunValueName.
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

std::wstring keptPath(const std::wstring& folder) { return folder + L"\\" + toWide(watch::kKeptFileName); }

void logLine(const std::string& line) {
  std::fputs(("agrolik: " + line + "\n").c_str(), stderr);
  std::fflush(stderr);
}

// Starts at MAX_PATH and doubles (260, 520, ...) while the result fills the whole buffer, which is
// how a truncated path shows; 0 gives "", which setRunValue reports.
std::wstring ownExecutable() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// Trailing CR, LF and spaces are trimmed; with no system text the result is "błąd " followed by
// the number.
std::wstring systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text ? text : L"";
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return message.empty() ? L"błąd " + std::to_wstring(error) : message;
}

}  // namespace

std::optional<watch::KeptSchedule> readKeptSchedule(const std::wstring& dataFolder, bool log) {
  const std::wstring path = keptPath(dataFolder);
  // Delete sharing lets writeKeptSchedule's move replace the file while it is open here; a missing
  // file gives nullopt without a log line.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // One byte past the bound tells a file that is too big without reading it all.
  std::string text(watch::kMaxKeptBytes + 1, '\0');
  std::size_t got = 0;
  DWORD n = 0;
  // Stops at the bound plus one, at a read error, or at end of file (n == 0).
  while (got < text.size() &&
         ReadFile(file, text.data() + got, static_cast<DWORD>(text.size() - got), &n, nullptr) && n > 0)
    got += n;
  CloseHandle(file);
  text.resize(got);
  auto read = watch::readKept(text);
  if (auto* rejected = std::get_if<watch::KeptRejected>(&read)) {
    // markWatched passes false, so its silent reads leave nothing on stderr.
    if (log)
      logLine("the kept schedule " + toUtf8(path) + " is ignored: " + watch::keptFaultName(rejected->fault) + " (" +
              rejected->detail.substr(0, 200) + ")");
    return std::nullopt;
  }
  return std::get<watch::KeptSchedule>(std::move(read));
}

bool writeKeptSchedule(const std::wstring& dataFolder, const watch::KeptSchedule& kept) {
  CreateDirectoryW(dataFolder.c_str(), nullptr);
  const std::wstring path = keptPath(dataFolder);
  const std::wstring fresh = path + L".new";
  const std::string text = watch::keptJson(kept);
  // A crash between steps leaves the kept file either whole and old or whole and new, since it is
  // replaced only after the flush, with the move written through.
  HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  DWORD written = 0;
  ok = ok && WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  ok = ok && FlushFileBuffers(file);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  ok = ok && MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!ok) {
    // The error of the step that failed; the ".new" file is then removed and the previous schedule
    // stays.
    logLine("the schedule was not kept: " + toUtf8(systemMessage(GetLastError())));
    DeleteFileW(fresh.c_str());
  }
  return ok;
}

// Read, update, write: nothing happens without a valid kept file, and a failed write is only
// logged.
void markWatched(const std::wstring& dataFolder, std::int64_t nowMs, const std::vector<watch::Alarm>& firedNow) {
  std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder, false);
  if (!kept) return;
  watch::recordWatched(*kept, nowMs, firedNow);
  writeKeptSchedule(dataFolder, *kept);
}

bool runValueOn() {
  wchar_t data[2048];
  DWORD size = sizeof data;
  DWORD type = 0;
  // A value that is missing, is not REG_SZ or does not fit the 2048 characters counts as off.
  if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, toWide(watch::kRunValueName).c_str(), RRF_RT_REG_SZ, &type, data,
                   &size) != ERROR_SUCCESS)
    return false;
  const std::wstring value(data);
  const std::wstring option = L" " + toWide(watch::kWatchOption);
  // On only when something precedes a space and the watch option at the very end of the value.
  return value.size() > option.size() && value.compare(value.size() - option.size(), option.size(), option) == 0;
}

// nullopt on success, else a message for the player; removing a value that is already absent
// counts as success.
std::optional<std::wstring> setRunValue(bool on) {
  const std::wstring name = toWide(watch::kRunValueName);
  LSTATUS status;
  if (on) {
    const std::wstring exe = ownExecutable();
    if (exe.empty()) return L"Nie udało się ustalić, gdzie leży Agrolik, więc nie będzie czuwał od zalogowania.";
    const std::wstring value = toWide(watch::runValue(toUtf8(exe)));
    // The size is in bytes and includes the terminating null.
    status = RegSetKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str(), REG_SZ, value.c_str(),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  } else {
    status = RegDeleteKeyValueW(HKEY_CURRENT_USER, kRunKey, name.c_str());
    if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
  }
  if (status == ERROR_SUCCESS) return std::nullopt;
  return std::wstring(on ? L"Nie udało się zapisać" : L"Nie udało się usunąć") +
         L" wpisu uruchamiania przy logowaniu (HKEY_CURRENT_USER\\" + kRunKey + L", wartość „Agrolik”): " +
         systemMessage(static_cast<DWORD>(status)) + L". Agrolik nie będzie czuwał od zalogowania tak, jak to ustawiono.";
}

std::wstring catchUpMessage(const std::vector<watch::Alarm>& missed) {
  return toWide(watch::catchUpText(missed, [](std::int64_t ms) {
    const SYSTEMTIME t = localTimeOf(ms);
    // Sunday is 0 there; Monday is 0 here.
    return watch::LocalTime{(t.wDayOfWeek + 6) % 7, t.wHour, t.wMinute};
  }));
}

}  // namespace agrolik::win32
