// A failed start of the Linux program is told in a dialog wherever a display can
// be opened (a program started from the desktop menu has no terminal whose stderr
// anyone reads), besides the line on stderr. Without a display stderr is all.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "app/app_context.h"
#include "shell/shell.h"

namespace agrolik {

void tellStartFailure(const StartError& error) {
  try {
    if (!gtk_init_check(nullptr, nullptr)) return;
    const std::string advice = error.advice().empty() ? std::string(kGeneralStartAdvice) : error.advice();
    // The technical line may carry a file name in another encoding.
    gchar* details = g_utf8_make_valid(error.what(), -1);
    const std::string heading(kStartFailureHeading), title(kStartFailureTitle);
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s",
                                               heading.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Zamknij", GTK_RESPONSE_CLOSE);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s\n\nSzczegóły: %s", advice.c_str(),
                                             details);
    g_free(details);
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    while (gtk_events_pending()) gtk_main_iteration();
  } catch (...) {
    // stderr has said it already.
  }
}

void printForUser(const std::string& text, bool toStderr) {
  std::fputs(text.c_str(), toStderr ? stderr : stdout);
  std::fflush(toStderr ? stderr : stdout);
}

}  // namespace agrolik
