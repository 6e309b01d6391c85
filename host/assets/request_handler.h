// Answers the webview's requests for the application's own origin from the
// embedded files. Shared by every shell and by agrolik-serve; no platform code.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/embedded_file.h"

namespace agrolik {

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they are sent
  std::string body;

  // The value of the named header (exact name), or "" when it was not set.
  std::string_view header(std::string_view name) const;
};

// The whole file with status 200, or the 500 "asset not found:" answer when not
// even the entry document can be found. The method and headers of the request do
// not matter, so only its URL is taken. `origin` has no trailing "/".
Response answer(const EmbeddedFileTable& table, std::string_view url, std::string_view origin);

// The steps of answering, exposed for tests and fuzzers.
namespace request {

// The part of `url` after `origin`, cut at the first "?" or "#"; "" when the URL
// lies outside the origin.
std::string_view pathOf(std::string_view url, std::string_view origin);

// Percent-decodes (a "%" not followed by two hex digits stays as it is) and then
// replaces every ill-formed UTF-8 sequence by U+FFFD.
std::string percentDecode(std::string_view path);

// Replaces ill-formed UTF-8 by U+FFFD, one per maximal ill-formed subpart.
std::string validUtf8(std::string_view bytes);
bool isValidUtf8(std::string_view bytes);

// "/" + the name's segments ("\" counts as "/"; empty and "." segments dropped).
std::string keyOf(std::string_view name);

// By the leading bytes first, then by the extension of `key`.
std::string_view contentType(std::string_view key, std::string_view bytes);

// What a URL asks for: the name (which the 500 answer gives) and the keys to look
// up, in order (the name, name.html, name/index.html, the entry document).
struct Wanted {
  std::string name;
  std::array<std::string, 4> keys;
};
Wanted wanted(std::string_view url, std::string_view origin);

// The key answer() serves for `w` from a table whose files all decode (as the one
// compiled in): the first of its keys that the table holds; "" when none.
std::string firstPresentKey(const EmbeddedFileTable& table, const Wanted& w);

// The 500 answer for a name that no candidate key found.
Response notFound(std::string_view name, std::string_view origin);

// What answering with one file of the table comes to, found by decoding it once:
// a sender that decodes the body as it sends it (agrolik-serve) knows beforehand
// which files it can serve, as what, and whether they go out as decoded.
struct FileFacts {
  bool decodes = false;   // to exactly its stated size
  std::string type;       // the Content-Type it is served with
  bool asDecoded = true;  // false: an .html file that is not valid UTF-8 (answer() repairs it)
};
FileFacts examine(const EmbeddedFile& file);

}  // namespace request
}  // namespace agrolik
