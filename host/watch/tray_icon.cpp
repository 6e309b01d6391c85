#include "watch/tray_icon.h"

#include <libayatana-appindicator/app-indicator.h>

#include <utility>

namespace agrolik::watch {
namespace {

constexpr const char* kIconName = "pl.agrolik.kalkulator";  // as installed in the hicolor theme

GtkWidget* item(GtkWidget* menu, const char* label, std::function<void()>* action) {
  GtkWidget* entry = gtk_menu_item_new_with_label(label);
  g_signal_connect_swapped(entry, "activate", G_CALLBACK(+[](std::function<void()>* a) { (*a)(); }), action);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
  return entry;
}

}  // namespace

TrayIcon::TrayIcon(std::function<void()> show, std::function<void()> quit)
    : show_(std::move(show)), quit_(std::move(quit)) {
  // Run from the build folder, the icon is not in the theme yet: a stock one stands in.
  const bool themed = gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), kIconName);
  AppIndicator* indicator =
      app_indicator_new("pl.agrolik.kalkulator", themed ? kIconName : "alarm-symbolic", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  indicator_ = G_OBJECT(indicator);
  menu_ = gtk_menu_new();
  GtkWidget* first = item(menu_, "Pokaż Agrolika", &show_);
  item(menu_, "Zakończ", &quit_);
  gtk_widget_show_all(menu_);
  app_indicator_set_menu(indicator, GTK_MENU(menu_));
  // A middle click (or a click, on desktops that offer it) shows the window.
  app_indicator_set_secondary_activate_target(indicator, first);
  app_indicator_set_title(indicator, "Agrolik");
  app_indicator_set_status(indicator, APP_INDICATOR_STATUS_ACTIVE);
}

// The indicator holds the menu once it is set and frees it with itself, so the menu
// goes first: destroyed while the indicator (and the menu's export on the bus) is
// still there, then the indicator releases what is left of it.
TrayIcon::~TrayIcon() {
  if (indicator_) app_indicator_set_status(APP_INDICATOR(indicator_), APP_INDICATOR_STATUS_PASSIVE);
  if (menu_) gtk_widget_destroy(menu_);
  if (indicator_) g_object_unref(indicator_);
}

void TrayIcon::setTitle(const std::string& title) {
  if (indicator_) app_indicator_set_title(APP_INDICATOR(indicator_), title.c_str());
}

}  // namespace agrolik::watch
