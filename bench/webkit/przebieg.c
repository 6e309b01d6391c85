// A bare WebKitGTK window for the benchmarks: loads one address in a window of the given
// size, runs a script of the benchmark's own in the page before any page script, and
// prints every string the script posts to window.webkit.messageHandlers.pomiar, one per
// line, on standard output. The script ends the run by posting "koniec".
//
//   przebieg URL WIDTHxHEIGHT SCRIPT.js [TIMEOUT_SECONDS]
//
// The web view is configured as the Linux program's own (default settings, a private
// data store), so the page draws and runs as it does there. With PRZEBIEG_WWW set, the
// files of that folder are served under the program's own origin (agrolik://localhost),
// so that with PRZEBIEG_DANE naming the program's data folder the page stores what it
// stores there as the program would (an imported catalog, for the start-up benchmark).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int exit_code = 0;

static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result, gpointer data) {
  (void)manager;
  (void)data;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  char* text = jsc_value_to_string(value);
  if (strcmp(text, "koniec") == 0) {
    g_free(text);
    gtk_main_quit();
    return;
  }
  printf("%s\n", text);
  fflush(stdout);
  g_free(text);
}

// agrolik://localhost/PATH -> the file PATH of PRZEBIEG_WWW (index.html for the root).
static void on_scheme(WebKitURISchemeRequest* request, gpointer data) {
  const char* www = data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  while (path && *path == '/') path++;
  char* file = g_build_filename(www, path && *path && !strstr(path, "..") ? path : "index.html", NULL);
  char* bytes = NULL;
  gsize size = 0;
  GError* error = NULL;
  if (!g_file_get_contents(file, &bytes, &size, &error)) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  } else {
    GInputStream* stream = g_memory_input_stream_new_from_data(bytes, (gssize)size, g_free);
    const char* type = g_str_has_suffix(file, ".html") ? "text/html" : g_str_has_suffix(file, ".zip") ? "application/zip" : "application/octet-stream";
    webkit_uri_scheme_request_finish(request, stream, (gint64)size, type);
    g_object_unref(stream);
  }
  g_free(file);
}

static gboolean on_timeout(gpointer data) {
  (void)data;
  fprintf(stderr, "przebieg: no end within the time limit\n");
  exit_code = 2;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

static void on_load_failed(WebKitWebView* view, WebKitLoadEvent event, const char* uri, GError* error, gpointer data) {
  (void)view;
  (void)event;
  (void)data;
  fprintf(stderr, "przebieg: %s did not load: %s\n", uri, error->message);
  exit_code = 3;
  gtk_main_quit();
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s URL WIDTHxHEIGHT SCRIPT.js [TIMEOUT_SECONDS]\n", argv[0]);
    return 64;
  }
  int width = 0, height = 0;
  if (sscanf(argv[2], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
    fprintf(stderr, "przebieg: bad window size %s\n", argv[2]);
    return 64;
  }
  char* script = NULL;
  GError* error = NULL;
  if (!g_file_get_contents(argv[3], &script, NULL, &error)) {
    fprintf(stderr, "przebieg: %s\n", error->message);
    return 66;
  }
  int timeout = argc > 4 ? atoi(argv[4]) : 120;

  gtk_init(&argc, &argv);
  // With PRZEBIEG_DANE set, the data lives in that folder as the program's does in its data
  // folder (WebKit keeps no Blobs in IndexedDB of an ephemeral store); else ephemeral.
  const char* data_dir = g_getenv("PRZEBIEG_DANE");
  WebKitWebsiteDataManager* data = data_dir
      ? webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", data_dir, NULL)
      : webkit_website_data_manager_new_ephemeral();
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  const char* www = g_getenv("PRZEBIEG_WWW");
  if (www) webkit_web_context_register_uri_scheme(context, "agrolik", on_scheme, (gpointer)www, NULL);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::pomiar", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(content, "pomiar");
  WebKitUserScript* user_script = webkit_user_script_new(script, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);
  g_free(script);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
      "user-content-manager", content, NULL));
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), NULL);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[1]);
  g_timeout_add_seconds(timeout, on_timeout, NULL);
  gtk_main();
  return exit_code;
}
