// The application's identity and the settings of its one window, fixed at build time.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "assets/embedded_file.h"

namespace agrolik {

struct WindowSettings {
  std::string_view label;
  std::string_view title;
  int width;       // client area, logical pixels
  int height;
  int minWidth;    // no maximum: the window may grow and be maximised
  int minHeight;
  bool centred;
  bool resizable;
};

using WindowIcon = std::array<std::uint8_t, 16 * 16 * 4>;  // RGBA, 8 bits a channel, rows top to bottom

struct AppContext {
  std::string_view productName;
  std::string_view version;
  std::string_view identifier;      // names the webview's data folder; never change it
  WindowSettings window;
  std::string_view entryDocument;
  const EmbeddedFileTable* files;
  const WindowIcon* windowIcon;
  std::string_view shortDescription;  // installer metadata; not used at run time
};

// Failure to set up the host, the window or the webview. what() is the technical
// line for stderr; advice() says in Polish, for the player, what happened and what
// to do (empty: the general advice).
struct StartError : std::runtime_error {
  using std::runtime_error::runtime_error;
  StartError(const std::string& technical, std::string advice)
      : std::runtime_error(technical), advice_(std::move(advice)) {}
  const std::string& advice() const { return advice_; }

 private:
  std::string advice_;
};

// The 16-pixel size of the application icon, made from assets/ikona at build time.
extern const WindowIcon kWindowIcon;

// The one context of this executable: the values below and the compiled-in page.
AppContext makeAppContext();

// What a failed start prints on stderr: "błąd uruchomienia Agrolika: " + description.
inline constexpr std::string_view kStartFailurePrefix = "b\xC5\x82\xC4\x85" "d uruchomienia Agrolika: ";

}  // namespace agrolik

namespace agrolik {

// The window that tells a failed start: its title, its first line, and what it
// advises when the failure brings no advice of its own.
inline constexpr std::string_view kStartFailureTitle = "Agrolik — błąd uruchomienia";
inline constexpr std::string_view kStartFailureHeading = "Agrolik nie mógł się uruchomić.";
inline constexpr std::string_view kGeneralStartAdvice =
    "Spróbuj uruchomić go jeszcze raz. Jeśli to się powtarza, zgłoś błąd autorowi programu "
    "i przepisz szczegóły podane niżej.";

}  // namespace agrolik
