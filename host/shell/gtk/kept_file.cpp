/*
 * Reads and writes the kept schedule file in the data folder, and builds two read-change-write
 * steps on top of those. readKeptSchedule reads at most one byte past watch::kMaxKeptBytes, hands
 * the text to watch::readKept and turns a rejection into nothing. writeKeptSchedule serializes
 * with watch::keptJson and replaces the file through g_file_set_contents_full. markWatched and
 * tellCatchUp each read the schedule, change it in memory through the watch functions, and write
 * it back.
 */
#include "shell/gtk/kept_file.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace agrolik::gtk {
namespace {

std::string keptPath(const std::string& folder) { return folder + "/" + watch::kKeptFileName; }

// Deleter for the unique_ptr, so fclose runs on every return path; unique_ptr never calls it for a
// null handle, so a failed fopen is not closed.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Converts milliseconds since the epoch to the local day, hour and minute for catchUpText. GLib
// numbers the days 1 (Monday) to 7 (Sunday), so the day here runs from 0 for Monday to 6.
watch::LocalTime localTime(std::int64_t ms) {
  GDateTime* t = g_date_time_new_from_unix_local(ms / 1000);
  // GLib gives null for a time it cannot represent; the default LocalTime is returned then.
  if (!t) return {};
  const watch::LocalTime local{g_date_time_get_day_of_week(t) - 1, g_date_time_get_hour(t), g_date_time_get_minute(t)};
  g_date_time_unref(t);
  return local;
}

}  // namespace

std::optional<watch::KeptSchedule> readKeptSchedule(const std::string& dataFolder, const char* who) {
  const std::string path = keptPath(dataFolder);
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;  // none yet: nothing to say
  // One byte past the bound tells a file that is too big without reading it all.
  std::string text(watch::kMaxKeptBytes + 1, '\0');
  // Shrinks the buffer to what was actually read. For example, a file 5 bytes over the bound still
  // yields kMaxKeptBytes + 1 bytes, which is enough for readKept to see that it is too big.
  text.resize(std::fread(text.data(), 1, text.size(), file.get()));
  auto read = watch::readKept(text);
  if (auto* rejected = std::get_if<watch::KeptRejected>(&read)) {
    if (who)
      std::fprintf(stderr, "%s: the kept schedule %s is ignored: %s (%s)\n", who, path.c_str(),
                 watch::keptFaultName(rejected->fault), rejected->detail.c_str());
    return std::nullopt;
  }
  // Moves the schedule out of the variant rather than copying it.
  return std::get<watch::KeptSchedule>(std::move(read));
}

bool writeKeptSchedule(const std::string& dataFolder, const watch::KeptSchedule& kept, const char* who) {
  const std::string text = watch::keptJson(kept);
  GError* error = nullptr;
  // CONSISTENT: a new file, synced, then renamed over the old one.
  if (g_file_set_contents_full(keptPath(dataFolder).c_str(), text.data(), static_cast<gssize>(text.size()),
                               static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                  G_FILE_SET_CONTENTS_DURABLE),
                               0600, &error))
    return true;
  std::fprintf(stderr, "%s: the schedule was not kept: %s\n", who, error ? error->message : "?");
  if (error) g_error_free(error);
  return false;
}

void markWatched(const std::string& dataFolder, std::int64_t nowMs, const std::vector<watch::Alarm>& firedNow,
                 const char* who) {
  // A null who keeps a file that was already reported as unusable from being reported again.
  std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder, nullptr);
  // With no usable file, nothing is written, so no file is created here.
  if (!kept) return;
  watch::recordWatched(*kept, nowMs, firedNow);
  writeKeptSchedule(dataFolder, *kept, who);
}

watch::CatchUp tellCatchUp(const std::string& dataFolder, std::int64_t nowMs, const char* who,
                           const std::function<void(const std::string&)>& tell) {
  std::optional<watch::KeptSchedule> kept = readKeptSchedule(dataFolder, who);
  if (!kept) return {};
  watch::CatchUp catchUp = watch::catchUp(*kept, nowMs);
  // Recorded before it is said: a crash in between cannot make it twice.
  watch::recordCatchUp(*kept, catchUp, nowMs);
  writeKeptSchedule(dataFolder, *kept, who);
  // The notification is sent only when something was missed; the catch-up is returned either way.
  if (!catchUp.missed.empty()) tell(watch::catchUpText(catchUp.missed, localTime));
  return catchUp;
}

}  // namespace agrolik::gtk
