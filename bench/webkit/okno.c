// The floor the Linux program's start is measured against: a bare GTK window of the
// given size with a WebKitGTK view of default settings that shows one line of HTML.
// It runs until it is ended (bench/webkit/piksele.c ends it).
//
//   okno WIDTHxHEIGHT HTML
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc != 3 || sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    fprintf(stderr, "usage: %s WIDTHxHEIGHT HTML\n", argv[0]);
    return 64;
  }
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new();
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), argv[2], NULL);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
