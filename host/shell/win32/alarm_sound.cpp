/*
 * AlarmSound plays one alarm at a time through MCI command strings that all address a single
 * alias, with open_ recording whether that alias is open. MCI plays files by path, so built-in
 * sounds are fetched from the embedded files through answer() and written into the data folder,
 * and the page's own sound is kept there under a fixed name. play picks a path by the player's
 * choice, and start closes any open sound before opening and playing the new one. The destructor
 * and stop close the alias.
 */
#include "shell/win32/alarm_sound.h"

#include <mmsystem.h>

#include <cstdio>

#include "assets/request_handler.h"
#include "shell/win32/text.h"
#include "shell/win32/watch_text.h"

namespace agrolik::win32 {
namespace {

// Every command names this one alias, so at most one sound is open at a time.
constexpr wchar_t kAlias[] = L"agrolik_alarm";
constexpr wchar_t kOwnName[] = L"wlasny-dzwiek-alarmu";
// Tried in this order by ownPath; the empty entry matches the bare name with no extension.
const wchar_t* const kOwnExtensions[] = {L".mp3", L".wav", L".ogg", L".flac", L".m4a", L""};

// Written beside and then moved over the old file, so a half-written sound is never played.
bool writeFile(const std::wstring& path, std::string_view bytes) {
  const std::wstring temporary = path + L".tmp";
  HANDLE f = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(f);
  // When the write or the move fails, the temporary is removed and the previous file stays as it
  // was.
  if (ok && MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temporary.c_str());
  return false;
}

bool exists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  // A folder with that name does not count as a sound.
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Returns 0 on success; only play passes `notify`, so MM_MCINOTIFY reaches that window when the
// sound ends.
MCIERROR mci(const std::wstring& command, HWND notify = nullptr) {
  return mciSendStringW(command.c_str(), nullptr, 0, notify);
}

}  // namespace

AlarmSound::AlarmSound(const EmbeddedFileTable& files, std::wstring folder)
    : files_(files), folder_(std::move(folder)) {}

AlarmSound::~AlarmSound() { stop(); }

// The first existing file wins; "" when there is none, which start turns into false.
std::wstring AlarmSound::ownPath() const {
  for (const wchar_t* ext : kOwnExtensions) {
    const std::wstring path = folder_ + L"\\" + kOwnName + ext;
    if (exists(path)) return path;
  }
  return L"";
}

bool AlarmSound::keepOwn(std::string_view bytes) {
  // An existing folder makes this fail harmlessly; a real problem shows up in writeFile.
  CreateDirectoryW(folder_.c_str(), nullptr);
  const std::wstring path = folder_ + L"\\" + kOwnName + soundExtension(bytes);
  // The other kinds are deleted only after the new file is written, so a failed write leaves the
  // previous own sound in place.
  if (!writeFile(path, bytes)) return false;
  // One own sound at a time: the one kept before may have had another kind.
  for (const wchar_t* ext : kOwnExtensions) {
    const std::wstring other = folder_ + L"\\" + kOwnName + ext;
    if (other != path) DeleteFileW(other.c_str());
  }
  return true;
}

std::wstring AlarmSound::builtIn(const char* name) {
  const std::string origin = "http://agrolik.localhost";
  const Response r = answer(files_, origin + "/dzwieki/" + name, origin);
  // Anything but a 200 with audio/mpeg gives "", and play then falls back.
  if (r.status != 200 || r.header("Content-Type") != "audio/mpeg") return L"";
  CreateDirectoryW(folder_.c_str(), nullptr);
  // For "krowa.mp3" the file is folder\dzwiek-alarmu-krowa.mp3, rewritten on each play.
  const std::wstring path = folder_ + L"\\" + toWide(std::string("dzwiek-alarmu-") + name);
  return writeFile(path, r.body) ? path : L"";
}

bool AlarmSound::start(const std::wstring& path, HWND notify) {
  if (path.empty()) return false;
  // Frees the alias, which may still hold the previous sound.
  stop();
  if (mci(L"open \"" + path + L"\" type mpegvideo alias " + kAlias) != 0) return false;
  // Set before play, so that a failing play still lets stop close the opened device.
  open_ = true;
  if (mci(std::wstring(L"play ") + kAlias + L" notify", notify) != 0) {
    stop();
    return false;
  }
  return true;
}

bool AlarmSound::play(watch::Sound choice, HWND notify) {
  // A choice other than the three sounds is the player's "no sound": the notification alone tells.
  if (choice != watch::Sound::Kogut && choice != watch::Sound::Krowa && choice != watch::Sound::Own) return false;
  // Own with no kept file: ownPath gives "", start fails, the line goes to stderr and Kogut plays;
  // a failing Krowa also ends at Kogut.
  if (choice == watch::Sound::Own) {
    if (start(ownPath(), notify)) return true;
    std::fputs("agrolik: the own alarm sound cannot be played here; the rooster plays instead\n", stderr);
    std::fflush(stderr);
  } else if (choice == watch::Sound::Krowa && start(builtIn("krowa.mp3"), notify)) {
    return true;
  }
  if (start(builtIn("kogut.mp3"), notify)) return true;
  MessageBeep(MB_ICONEXCLAMATION);
  return false;
}

void AlarmSound::stop() {
  // Does nothing when nothing is open, so the destructor, start and the end notification may all
  // call it.
  if (!open_) return;
  mci(std::wstring(L"close ") + kAlias);
  open_ = false;
}

}  // namespace agrolik::win32
