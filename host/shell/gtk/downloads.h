// Files the page saves (the calendar file, the backup of the player's data) reach
// the player through the desktop's own save dialog, starting in the Downloads folder
// with the page's suggested name. Where no dialog can be shown (another save dialog
// is still open, or the view has no window), the file goes straight to the Downloads
// folder under the first free name.
//
// The page learns where a file went only by asking: before it starts a download it
// posts the suggested name to the message handler `agrolikZapis`, and the answer (a
// JSON text) comes once the file is written, refused or given up:
//   {"zapisano": "/full/path", "folder": "/dir", "plik": "name", "zapytano": true|false}
//   {"anulowano": true}                 the player closed the dialog
//   {"blad": "reason"}                  the file could not be written
// The host never calls into the page on its own.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace agrolik::gtk {

// The handler's name as the page sees it: window.webkit.messageHandlers.<name>.
inline constexpr const char* kSaveHandler = "agrolikZapis";

// Connects the save dialog to the context's downloads and the page's question to the
// view. Call once per view, before its page is loaded.
void watchDownloads(WebKitWebContext* context, WebKitWebView* view);

// "zbior.ics", "zbior (1).ics", ... : the first name not taken in `dir`; `name` is
// made a plain file name first (no folder separators, never empty, "." or "..").
std::string freePath(const std::string& dir, std::string name);

}  // namespace agrolik::gtk
