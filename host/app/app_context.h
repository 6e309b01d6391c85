// The application's identity and the settings of its one window, fixed at build time.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace agrolik {

struct EmbeddedFileTable;

struct WindowSettings {
  std::string_view label;
  std::string_view title;
  int width;       // client area, logical pixels
  int height;
  int minWidth;
  int minHeight;
  bool centred;
  bool resizable;
};

struct AppContext {
  std::string_view productName;
  std::string_view version;
  std::string_view identifier;      // names the webview's data folder; never change it
  WindowSettings window;
  std::string_view entryDocument;
  const EmbeddedFileTable* files;
  const std::array<std::uint8_t, 16 * 16 * 4>* windowIcon;  // RGBA, rows top to bottom
  std::string_view shortDescription;
};

// Failure to set up the host, the window or the webview.
struct StartError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace agrolik
