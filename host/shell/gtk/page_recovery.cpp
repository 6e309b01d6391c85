#include "shell/gtk/page_recovery.h"

#include <cstdio>

#include "app/page_crashes.h"

namespace agrolik::gtk {
namespace {

struct Recovery {
  WebKitWebView* view = nullptr;
  GtkWindow* window = nullptr;
  std::string entryUri;
  PageCrashes crashes;
  GtkWidget* question = nullptr;
};

void loadAgain(Recovery* self) {
  const std::string uri = self->entryUri + kRestoredMark;
  webkit_web_view_load_uri(self->view, uri.c_str());
}

const char* describe(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "went over its memory limit";
    default: return "ended";
  }
}

void answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* self = static_cast<Recovery*>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  self->question = nullptr;
  if (response == GTK_RESPONSE_CLOSE) {
    // The way the window's own close button goes: local storage is written, the program ends.
    gtk_window_close(self->window);
    return;
  }
  // "Wczytaj ponownie", or the message closed: one more try, with a fresh count.
  self->crashes.forget();
  loadAgain(self);
}

void askPlayer(Recovery* self) {
  if (self->question) return;
  GtkWidget* dialog = gtk_message_dialog_new(self->window, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", "Strona Agrolika przestała działać.");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      "Zamykała się trzy razy w ciągu minuty, więc Agrolik nie wczytuje jej już sam. "
      "Alarmy i ustawienia są zapisane: wrócą, gdy strona się wczyta. Możesz spróbować "
      "jeszcze raz albo zamknąć program i uruchomić go później.");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "Zamknij program", GTK_RESPONSE_CLOSE, "Wczytaj ponownie",
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_window_set_title(GTK_WINDOW(dialog), "Agrolik — strona przestała działać");
  g_signal_connect(dialog, "response", G_CALLBACK(answered), self);
  self->question = dialog;
  gtk_widget_show(dialog);
}

constexpr const char* kKey = "agrolik-page-recovery";

gboolean answerCrash(gpointer data) {
  auto* self = static_cast<Recovery*>(g_object_get_data(G_OBJECT(data), kKey));
  // A view taken out of its window is being closed: nothing to bring back.
  if (!self || self->question || !gtk_widget_get_parent(GTK_WIDGET(data))) return G_SOURCE_REMOVE;
  if (self->crashes.crashed(g_get_monotonic_time() / 1000) == PageCrashes::Answer::Reload) {
    std::fputs("agrolik: loading the page again\n", stderr);
    loadAgain(self);
  } else {
    std::fputs("agrolik: the page keeps dying; asking the player\n", stderr);
    askPlayer(self);
  }
  std::fflush(stderr);
  return G_SOURCE_REMOVE;
}

void terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the program's own doing
  std::fprintf(stderr, "agrolik: the page's web process %s\n", describe(reason));
  // Not from inside WebKit's own signal: the new load starts from the main loop,
  // and a view closed meanwhile is left alone.
  g_idle_add_full(G_PRIORITY_DEFAULT, answerCrash, g_object_ref(view), g_object_unref);
}

}  // namespace

void keepPageAlive(WebKitWebView* view, GtkWindow* window, const std::string& entryUri) {
  auto* self = new Recovery;
  self->view = view;
  self->window = window;
  self->entryUri = entryUri;
  g_object_set_data_full(G_OBJECT(view), kKey, self,
                         [](gpointer p) { delete static_cast<Recovery*>(p); });
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(terminated), nullptr);
}

}  // namespace agrolik::gtk
