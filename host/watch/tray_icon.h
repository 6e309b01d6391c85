// The watcher's icon where the desktop has a tray (a StatusNotifierItem through
// libayatana-appindicator; where there is none, as on plain GNOME, the program is
// reached through its menu entry, which brings the window back).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace agrolik::watch {

class TrayIcon {
 public:
  TrayIcon(std::function<void()> show, std::function<void()> quit);
  ~TrayIcon();
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // What the icon says of itself, e.g. "Agrolik — Pszenica o 14:35".
  void setTitle(const std::string& title);

 private:
  std::function<void()> show_, quit_;
  GObject* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace agrolik::watch
