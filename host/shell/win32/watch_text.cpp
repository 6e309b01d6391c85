/*
 * Builds the Polish texts the watch shows and converts between Unix milliseconds, FILETIME and
 * local SYSTEMTIME. Due times read relative to today's date: a bare clock, "jutro" for the next
 * day, otherwise day and month. Lengths are cut in UTF-16 units without splitting a surrogate
 * pair.
 */
#include "shell/win32/watch_text.h"

#include <cwchar>

#include "shell/win32/text.h"
#include "watch/alarm_text.h"

namespace agrolik::win32 {
namespace {

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

std::wstring twoDigits(int n) {
  wchar_t buf[8];
  std::swprintf(buf, 8, L"%02d", n);
  return buf;
}

// Days since 1601 of a date's midnight, for telling today from tomorrow.
long long dayNumber(const SYSTEMTIME& t) {
  SYSTEMTIME day{};
  day.wYear = t.wYear;
  day.wMonth = t.wMonth;
  day.wDay = t.wDay;
  FILETIME ft{};
  if (!SystemTimeToFileTime(&day, &ft)) return -1;
  const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // A day has 864'000'000'000 ticks of 100 ns. Only the date fields are set, so the result counts
  // the whole days up to that date's midnight.
  return static_cast<long long>(ticks / 864'000'000'000ULL);
}

constexpr ULONGLONG kUnixEpochTicks = 116'444'736'000'000'000ULL;  // 1970-01-01 in FILETIME ticks

}  // namespace

std::wstring plainText(std::wstring_view text) { return toWide(watch::plainName(toUtf8(text))); }

std::wstring cutTo(std::wstring_view text, std::size_t units) {
  if (text.size() <= units) return std::wstring(text);
  if (units == 0) return L"";
  std::size_t keep = units - 1;  // room for the ellipsis
  // When the last kept unit starts a surrogate pair, it is dropped too. For units 5, four units
  // are kept, or three when the fourth is a high surrogate.
  if (keep > 0 && isHighSurrogate(text[keep - 1])) --keep;
  return std::wstring(text.substr(0, keep)) + L"\u2026";
}

std::wstring dueText(const SYSTEMTIME& due, const SYSTEMTIME& today, bool withO) {
  const std::wstring clock = (withO ? L"o " : L"") + twoDigits(due.wHour) + L":" + twoDigits(due.wMinute);
  // Calendar days are compared, not 24-hour spans: at 23:50 today, a due time of 00:10 reads
  // "jutro 00:10".
  const long long days = dayNumber(due) - dayNumber(today);
  if (days == 0) return clock;
  if (days == 1) return L"jutro " + clock;
  return twoDigits(due.wDay) + L"." + twoDigits(due.wMonth) + L" " + clock;
}

std::wstring trayTooltip(std::wstring_view name, const SYSTEMTIME& due, const SYSTEMTIME& today) {
  // The notification area keeps 127 UTF-16 units of a tooltip.
  return toWide(watch::alarmTitle(toUtf8(name), toUtf8(dueText(due, today, true)), 127));
}

std::wstring quitQuestion(const std::vector<PendingAlarm>& pending, const SYSTEMTIME& today) {
  constexpr std::size_t kListed = 10;
  std::wstring text = L"Zakończyć? Alarmy przestaną dzwonić: ";
  for (std::size_t i = 0; i < pending.size() && i < kListed; ++i) {
    if (i) text += L", ";
    text += plainText(pending[i].name) + L" (" + dueText(pending[i].due, today, false) + L")";
  }
  // With 13 pending alarms, 10 are listed and " i 3 więcej" follows.
  if (pending.size() > kListed) text += L" i " + std::to_wstring(pending.size() - kListed) + L" więcej";
  return text + L".";
}

SYSTEMTIME localTimeOf(std::int64_t unixMs) {
  const FILETIME ft = fileTimeOf(unixMs);
  SYSTEMTIME utc{}, local{};
  FileTimeToSystemTime(&ft, &utc);
  // Falls back to UTC when the local conversion fails.
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) return utc;
  return local;
}

FILETIME fileTimeOf(std::int64_t unixMs) {
  // Each millisecond is 10,000 ticks, counted from the Unix epoch's tick offset.
  const ULONGLONG ticks = kUnixEpochTicks + static_cast<ULONGLONG>(unixMs) * 10'000ULL;
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
}

std::int64_t unixMsNow() {
  FILETIME ft{};
  GetSystemTimeAsFileTime(&ft);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<std::int64_t>((ticks - kUnixEpochTicks) / 10'000ULL);
}

bool isFiredListRequest(std::wstring_view uri, std::wstring_view origin) {
  // The origin is compared case-insensitively. The path must follow it exactly and end there, or
  // be followed by a query or a fragment.
  if (uri.size() < origin.size() + kFiredListPath.size()) return false;
  if (_wcsnicmp(uri.data(), origin.data(), origin.size()) != 0) return false;
  const std::wstring_view rest = uri.substr(origin.size());
  if (!rest.starts_with(kFiredListPath)) return false;
  return rest.size() == kFiredListPath.size() || rest[kFiredListPath.size()] == L'?' ||
         rest[kFiredListPath.size()] == L'#';
}

std::wstring soundExtension(std::string_view b) {
  auto at = [&](std::size_t offset, std::string_view magic) {
    return b.size() >= offset + magic.size() && b.substr(offset, magic.size()) == magic;
  };
  // An ID3 tag, or a first byte 0xFF followed by a byte with its top three bits set, is taken as
  // MP3.
  if (at(0, "ID3") || (b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
                       (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0))
    return L".mp3";
  if (at(0, "RIFF") && at(8, "WAVE")) return L".wav";
  if (at(0, "OggS")) return L".ogg";
  if (at(0, "fLaC")) return L".flac";
  // An "ftyp" box at offset 4 is taken as M4A. Unrecognised bytes give an empty extension.
  if (at(4, "ftyp")) return L".m4a";
  return L"";
}

}  // namespace agrolik::win32
