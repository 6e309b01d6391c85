/*
 * Reads and sets the XDG autostart entry under the user's config folder. autostartOn reads the
 * file and asks watch::isOurAutostartEntry whether it is ours. setAutostart either removes the
 * file or writes watch::autostartEntry, built from the running program's own path, after creating
 * the folder. Every failure becomes a Polish message from failed, which names the action, the
 * file's path and the cause.
 */
#include "shell/gtk/login_autostart.h"

#include <errno.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstring>

#include "watch/login_start.h"

namespace agrolik::gtk {
namespace {

std::string autostartFolder() { return std::string(g_get_user_config_dir()) + "/autostart"; }
std::string autostartPath() { return autostartFolder() + "/" + watch::kAutostartFileName; }

std::string ownExecutable() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::string failed(const std::string& what, const char* why) {
  return "Nie udało się " + what + " (" + autostartPath() + "): " + why +
         ". Agrolik nie będzie czuwał od zalogowania tak, jak to ustawiono.";
}

}  // namespace

bool autostartOn() {
  gchar* text = nullptr;
  gsize length = 0;
  // An entry is a few hundred bytes; anything far bigger is not ours.
  if (!g_file_get_contents(autostartPath().c_str(), &text, &length, nullptr)) return false;
  // The bound is 64 × 1024 = 65536 bytes; a larger file reads as off.
  const bool ours = length < 64 * 1024 && watch::isOurAutostartEntry(std::string_view(text, length));
  g_free(text);
  return ours;
}

std::optional<std::string> setAutostart(bool on) {
  const std::string path = autostartPath();
  if (!on) {
    // A missing file (ENOENT) already means off, so it counts as success. errno is read straight
    // after g_unlink, before anything else can change it.
    if (g_unlink(path.c_str()) != 0 && errno != ENOENT) return failed("usunąć wpisu autostartu", std::strerror(errno));
    return std::nullopt;
  }
  const std::optional<std::string> entry = watch::autostartEntry(ownExecutable());
  if (!entry) return failed("zapisać wpisu autostartu", "ścieżki programu nie da się w nim zapisać");
  // Folders that are created get mode 0700; an existing folder is left as it is.
  if (g_mkdir_with_parents(autostartFolder().c_str(), 0700) != 0)
    return failed("utworzyć folderu autostartu", std::strerror(errno));
  GError* error = nullptr;
  if (!g_file_set_contents_full(path.c_str(), entry->data(), static_cast<gssize>(entry->size()),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0644, &error)) {
    const std::string why = error ? error->message : "?";
    if (error) g_error_free(error);
    return failed("zapisać wpisu autostartu", why.c_str());
  }
  return std::nullopt;
}

}  // namespace agrolik::gtk
