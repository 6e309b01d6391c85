// Answers the webview's requests for the application's own origin from the
// embedded files. Shared by every shell and by agrolik-serve; no platform code.
#pragma once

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

// "/" + the name's segments ("\" counts as "/"; empty and "." segments dropped).
std::string keyOf(std::string_view name);

// By the leading bytes first, then by the extension of `key`.
std::string_view contentType(std::string_view key, std::string_view bytes);

}  // namespace request
}  // namespace agrolik
