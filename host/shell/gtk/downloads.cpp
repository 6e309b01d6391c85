// The save dialog for the page's downloads, and the page's question where its file
// went (see downloads.h).
#include "shell/gtk/downloads.h"

#include <gtk/gtk.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace agrolik::gtk {
namespace {

// Lets GChars free strings that glib allocates, on every return path.
struct GFreeChars {
  void operator()(char* p) const { g_free(p); }
};
using GChars = std::unique_ptr<char, GFreeChars>;

// A question from the page not answered yet: the file's name, the reply and the
// script context its answer is made in.
struct Question {
  std::string name;
  // Each Question holds a reference to both, which replyWith releases.
  WebKitScriptMessageReply* reply;
  JSCContext* js;
};

// An answer known before the page asked for it (its question may come a moment
// after the download itself).
struct Answer {
  std::string name;
  std::string json;
};

// The page asks once per file and a player makes a few files a session: a handful
// in each list is plenty, and the lists cannot grow from a page gone wrong.
constexpr std::size_t kKept = 8;
// The longest name the page may ask about (file systems allow 255 bytes).
constexpr std::size_t kLongestName = 255;

// One per process, shared by every download and every page question.
struct SaveState {
  std::deque<Question> questions;
  std::deque<Answer> answers;
  bool dialogOpen = false;
};

SaveState& state() {
  static SaveState s;
  return s;
}

// What the program knows of one download, kept on the download object.
struct DownloadInfo {
  std::string name;  // the page's suggested name, made plain
  std::string path;  // where it is written
  // asked: the dialog chose the path; answered: the page's answer is given or queued, so later
  // signals add none.
  bool asked = false;
  bool answered = false;
};

constexpr const char* kInfoKey = "agrolik-download";

// Null for a download whose decide-destination has not run, since that handler attaches the info.
DownloadInfo* infoOf(WebKitDownload* download) {
  return static_cast<DownloadInfo*>(g_object_get_data(G_OBJECT(download), kInfoKey));
}

// Keeps what follows the last / or \, turns NUL into _, and never returns empty: "a/b\c.ics" gives
// "c.ics", while "dir/", "." or ".." give the default.
std::string plainName(std::string_view suggested) {
  std::string name(suggested.substr(suggested.find_last_of("/\\") == std::string_view::npos
                                        ? 0
                                        : suggested.find_last_of("/\\") + 1));
  for (char& c : name)
    if (c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") name = "pobrany plik";
  return name;
}

std::string jsonText(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      g_snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Gives the page the JSON as a string, then drops the Question's references, so a Question is
// spent by this call.
void replyWith(Question& q, const std::string& json) {
  JSCValue* value = jsc_value_new_string(q.js, json.c_str());
  webkit_script_message_reply_return_value(q.reply, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(q.reply);
  g_object_unref(q.js);
}

// Goes to the earliest waiting question of that name, so two downloads of one name meet their
// questions in order; with none waiting it is kept, the oldest of eight giving way.
void deliver(const std::string& name, std::string json) {
  SaveState& s = state();
  for (auto it = s.questions.begin(); it != s.questions.end(); ++it) {
    if (it->name != name) continue;
    // Copied before erase invalidates the iterator; the references go with the copy.
    Question q = *it;
    s.questions.erase(it);
    replyWith(q, json);
    return;
  }
  if (s.answers.size() == kKept) s.answers.pop_front();
  s.answers.push_back({name, std::move(json)});
}

void answer(WebKitDownload* download, const std::string& json) {
  DownloadInfo* info = infoOf(download);
  // Each download answers at most once, whichever of the dialog, failed or finished comes first.
  if (!info || info->answered) return;
  info->answered = true;
  deliver(info->name, json);
}

// TRUE on every path: the reply is answered, refused, or kept with its own references for later.
gboolean pageAsks(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  SaveState& s = state();
  JSCContext* js = jsc_value_get_context(value);
  std::string name;
  if (jsc_value_is_string(value)) {
    GChars text(jsc_value_to_string(value));
    // Non-strings and names over 255 bytes leave name empty; plainName itself never does.
    if (text && std::strlen(text.get()) <= kLongestName) name = plainName(text.get());
  }
  if (name.empty()) {
    webkit_script_message_reply_return_error_message(reply, "expected a file name");
    return TRUE;
  }
  for (auto it = s.answers.begin(); it != s.answers.end(); ++it) {
    if (it->name != name) continue;
    // References are taken only because replyWith drops them; the answer is moved out before
    // erase.
    Question q{name, webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js))};
    const std::string json = std::move(it->json);
    s.answers.erase(it);
    replyWith(q, json);
    return TRUE;
  }
  // Full: the oldest question is answered "null" to make room, rather than left unanswered.
  if (s.questions.size() == kKept) {
    Question oldest = s.questions.front();
    s.questions.pop_front();
    replyWith(oldest, "null");
  }
  s.questions.push_back({name, webkit_script_message_reply_ref(reply), JSC_CONTEXT(g_object_ref(js))});
  return TRUE;
}

std::string downloadsFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  std::string dir = downloads ? downloads : g_get_home_dir();
  // Home serves when the folder cannot be created.
  if (g_mkdir_with_parents(dir.c_str(), 0755) != 0) dir = g_get_home_dir();
  return dir;
}

// False when the path cannot be made a file URI; needs the info that decideDestination attaches
// first.
bool setPath(WebKitDownload* download, const std::string& path, bool overwrite) {
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  if (!uri) return false;
  webkit_download_set_allow_overwrite(download, overwrite);
  webkit_download_set_destination(download, uri.get());
  infoOf(download)->path = path;
  return true;
}

// Any response but Save answers cancelled and cancels; then the dialog and the download reference
// taken at connect are dropped.
void dialogAnswered(GtkNativeDialog* dialog, gint response, gpointer data) {
  WebKitDownload* download = WEBKIT_DOWNLOAD(data);
  state().dialogOpen = false;
  GChars chosen(response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)) : nullptr);
  if (chosen) {
    infoOf(download)->asked = true;
    // The dialog has asked the player before replacing a file that exists.
    if (!setPath(download, chosen.get(), true)) {
      answer(download, "{\"blad\":\"niepoprawna nazwa pliku\"}");
      webkit_download_cancel(download);
    }
  } else {
    answer(download, "{\"anulowano\":true}");
    webkit_download_cancel(download);
  }
  g_object_unref(dialog);
  g_object_unref(download);
}

GtkWindow* windowOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // No visible toplevel window means no dialog: the file goes straight to the folder.
  return GTK_IS_WINDOW(top) && gtk_widget_get_visible(top) ? GTK_WINDOW(top) : nullptr;
}

gboolean decideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  auto* info = new DownloadInfo;
  info->name = plainName(suggested ? suggested : "");
  // The download owns the info; its destroy notify deletes it with the object.
  g_object_set_data_full(G_OBJECT(download), kInfoKey, info, [](gpointer p) { delete static_cast<DownloadInfo*>(p); });
  const std::string dir = downloadsFolder();
  // The dialog offers the first free name, so accepting it as offered replaces nothing.
  const std::string offered = freePath(dir, info->name);
  GtkWindow* window = windowOf(download);
  // While another dialog is open, this download takes the free name without asking.
  if (window && !state().dialogOpen) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new("Zapisz plik", window, GTK_FILE_CHOOSER_ACTION_SAVE,
                                                               "_Zapisz", "_Anuluj");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, dir.c_str());
    GChars base(g_path_get_basename(offered.c_str()));
    gtk_file_chooser_set_current_name(chooser, base.get());
    // Keeps the download alive until dialogAnswered unrefs it.
    g_signal_connect(dialog, "response", G_CALLBACK(dialogAnswered), g_object_ref(download));
    state().dialogOpen = true;
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return TRUE;  // the download waits for the player's answer
  }
  // No overwrite: a file appearing under that name in the meantime is not replaced.
  if (!setPath(download, offered, false)) {
    answer(download, "{\"blad\":\"niepoprawna nazwa pliku\"}");
    webkit_download_cancel(download);
  }
  return TRUE;
}

void downloadFailed(WebKitDownload* download, GError* error, gpointer) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    answer(download, "{\"anulowano\":true}");
    return;
  }
  // Other errors carry their message, e.g. {"blad":"Disk full"}, or an empty reason when there is
  // none.
  answer(download, "{\"blad\":" + jsonText(error && error->message ? error->message : "") + "}");
}

void downloadFinished(WebKitDownload* download, gpointer) {
  DownloadInfo* info = infoOf(download);
  // Skipped when already answered, or when no path was ever set.
  if (!info || info->answered || info->path.empty()) return;
  GChars folder(g_path_get_dirname(info->path.c_str()));
  GChars file(g_path_get_basename(info->path.c_str()));
  // For /d/zbior (1).ics: folder /d, plik zbior (1).ics; zapytano is true only when the dialog
  // chose the path.
  answer(download, "{\"zapisano\":" + jsonText(info->path) + ",\"folder\":" + jsonText(folder.get()) +
                       ",\"plik\":" + jsonText(file.get()) + ",\"zapytano\":" + (info->asked ? "true" : "false") + "}");
}

void downloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decideDestination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(downloadFailed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(downloadFinished), nullptr);
}

}  // namespace

// Separators are replaced, not cut as in plainName. The extension starts at the last dot unless
// the dot leads: with zbior.ics and zbior (1).ics taken, zbior (2).ics comes back; a.tar.gz gives
// a.tar (1).gz, and .config gives .config (1).
std::string freePath(const std::string& dir, std::string name) {
  for (char& c : name)
    if (c == '/' || c == '\\' || c == '\0') c = '_';
  if (name.empty() || name == "." || name == "..") name = "pobrany plik";
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  GChars first(g_build_filename(dir.c_str(), name.c_str(), nullptr));
  std::string path = first.get();
  for (int n = 1; g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++n) {
    const std::string candidate = stem + " (" + std::to_string(n) + ")" + ext;
    GChars p(g_build_filename(dir.c_str(), candidate.c_str(), nullptr));
    path = p.get();
  }
  return path;
}

void watchDownloads(WebKitWebContext* context, WebKitWebView* view) {
  g_signal_connect(context, "download-started", G_CALLBACK(downloadStarted), nullptr);
  WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
  // The page's signal is connected only if the handler name registers.
  if (webkit_user_content_manager_register_script_message_handler_with_reply(manager, kSaveHandler, nullptr))
    g_signal_connect(manager, (std::string("script-message-with-reply-received::") + kSaveHandler).c_str(),
                     G_CALLBACK(pageAsks), nullptr);
}

}  // namespace agrolik::gtk
