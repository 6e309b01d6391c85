/*
 * Turns a webview URL into an embedded file to serve. wanted() strips the origin, query and
 * fragment, percent-decodes and repairs the path, then builds four candidate keys. answer() tries
 * them in order through lookUpAsset, passes over keys that are absent or fail to decode, and
 * labels the body with contentType, which trusts the leading bytes before the extension. HTML
 * bodies that are not valid UTF-8 are repaired before they go out. firstPresentKey, notFound and
 * examine repeat these choices for a sender that streams bodies instead of calling answer().
 */
#include "assets/request_handler.h"

#include <array>
#include <cstdint>
#include <optional>

#include "assets/asset_lookup.h"

namespace agrolik {

// Scans in sending order and the first exact match wins, so for a repeated name only its first
// value is seen, and names that differ in case do not match.
std::string_view Response::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return {};
}

namespace request {

std::string_view pathOf(std::string_view url, std::string_view origin) {
  // Cutting at "?" or "#" first keeps a query or fragment out of the path. A URL that is exactly
  // the origin gives "", the same as a URL outside it, and both lead to the entry document.
  url = url.substr(0, url.find_first_of("?#"));
  if (!url.starts_with(origin)) return {};
  std::string_view rest = url.substr(origin.size());
  // "http://127.0.0.1:80801/" begins with "http://127.0.0.1:8080" but is
  // another origin: only a "/" may follow the origin itself.
  if (!rest.empty() && rest.front() != '/') return {};
  return rest;
}

namespace {

// Gives 0 to 15 for a hex digit in either case, or -1, which percentDecode takes to mean the "%"
// is kept as it is.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at s[i], or minus the length of the maximal
// ill-formed subpart there (overlong forms, surrogates and code points above
// U+10FFFF are ill-formed; a sequence cut short counts as one subpart).
int sequenceAt(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  if (b0 < 0x80) return 1;
  int len = 0;
  // lo and hi bound only the second byte. Lead bytes E0, ED, F0 and F4 narrow that range to shut
  // out overlong forms, surrogates and code points above U+10FFFF; later continuation bytes always
  // take 80 to BF.
  std::uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) len = 2;
  else if (b0 == 0xE0) { len = 3; lo = 0xA0; }
  else if (b0 >= 0xE1 && b0 <= 0xEC) len = 3;
  else if (b0 == 0xED) { len = 3; hi = 0x9F; }
  else if (b0 >= 0xEE && b0 <= 0xEF) len = 3;
  else if (b0 == 0xF0) { len = 4; lo = 0x90; }
  else if (b0 >= 0xF1 && b0 <= 0xF3) len = 4;
  else if (b0 == 0xF4) { len = 4; hi = 0x8F; }
  // C0, C1, F5 to FF and bare continuation bytes start no sequence, so each is a one-byte
  // ill-formed subpart.
  if (len == 0) return -1;
  int got = 1;
  // Stops at the end of the input or at the first byte out of range. E2 82 at the very end gives
  // -2, while E0 80 gives -1 because 80 is below E0's minimum of A0.
  while (got < len && i + got < s.size()) {
    const auto b = static_cast<std::uint8_t>(s[i + got]);
    if (b < (got == 1 ? lo : 0x80) || b > (got == 1 ? hi : 0xBF)) break;
    ++got;
  }
  return got == len ? len : -got;
}

}  // namespace

bool isValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const int n = sequenceAt(s, i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string validUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // Each negative length consumes that many bytes and writes one replacement, so "a" E2 82 becomes
  // "a" plus a single U+FFFD. The output can be longer than the input, since one bad byte becomes
  // three.
  for (std::size_t i = 0; i < s.size();) {
    const int n = sequenceAt(s, i);
    if (n > 0) out.append(s.substr(i, static_cast<std::size_t>(n)));
    else out += kReplacement;
    i += static_cast<std::size_t>(n > 0 ? n : -n);
  }
  return out;
}

std::string percentDecode(std::string_view path) {
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // A "%" needs two more characters inside the path, so "%4" at the end or "%zz" is copied
    // unchanged. "%2F" becomes a real "/", which keyOf then treats as a separator.
    if (path[i] == '%' && i + 2 < path.size()) {
      const int h = hexValue(path[i + 1]), l = hexValue(path[i + 2]);
      if (h >= 0 && l >= 0) {
        bytes.push_back(static_cast<char>(h * 16 + l));
        i += 2;
        continue;
      }
    }
    bytes.push_back(path[i]);
  }
  // Decoded escapes can produce any bytes, so the result is repaired before it becomes a name or a
  // key.
  return validUtf8(bytes);
}

std::string keyOf(std::string_view name) {
  std::string key;
  std::size_t start = 0;
  // The bound is <= so the segment after the last separator, even an empty one, is visited. For
  // example "a//.\b/" gives "/a/b", and "" gives "/".
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view seg = name.substr(start, end - start);
    if (!seg.empty() && seg != ".") {
      key += '/';
      key += seg;
    }
    start = end + 1;
  }
  return key.empty() ? std::string("/") : key;
}

namespace {

// Only `s` is lowered, so `prefix` must already be lower case; non-ASCII bytes compare unchanged.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::optional<std::string_view> typeBySignature(std::string_view b) {
  auto at = [&](std::size_t off, std::string_view sig) {
    return b.size() >= off + sig.size() && b.substr(off, sig.size()) == sig;
  };
  // Only the HTML test skips a UTF-8 byte order mark and leading whitespace; every binary
  // signature is matched at the raw start of `b`.
  std::string_view text = b;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' ||
                           text.front() == '\r' || text.front() == '\n'))
    text.remove_prefix(1);
  if (startsWithNoCase(text, "<!doctype html") || startsWithNoCase(text, "<html"))
    return "text/html";
  if (at(0, "ID3")) return "audio/mpeg";
  if (b.size() >= 2 && static_cast<std::uint8_t>(b[0]) == 0xFF &&
      (static_cast<std::uint8_t>(b[1]) & 0xE6) == 0xE2)  // MPEG audio frame, layer III
    return "audio/mpeg";
  if (at(0, "\x89PNG\r\n\x1A\n")) return "image/png";
  if (at(0, "\xFF\xD8\xFF")) return "image/jpeg";
  if (at(0, "GIF87a") || at(0, "GIF89a")) return "image/gif";
  // RIFF containers share the first tag, and the form tag at offset 8 tells them apart.
  if (at(0, "RIFF") && at(8, "WEBP")) return "image/webp";
  if (at(0, "RIFF") && at(8, "WAVE")) return "audio/wav";
  if (at(0, "OggS")) return "audio/ogg";
  if (at(0, "wOF2")) return "font/woff2";
  if (at(0, "wOFF")) return "font/woff";
  if (at(0, "%PDF-")) return "application/pdf";
  return std::nullopt;
}

struct ExtensionType {
  std::string_view ext;
  std::string_view type;
};

constexpr std::array kExtensions{
    ExtensionType{"html", "text/html"},        ExtensionType{"htm", "text/html"},
    ExtensionType{"js", "text/javascript"},    ExtensionType{"mjs", "text/javascript"},
    ExtensionType{"css", "text/css"},          ExtensionType{"json", "application/json"},
    ExtensionType{"svg", "image/svg+xml"},     ExtensionType{"png", "image/png"},
    ExtensionType{"jpg", "image/jpeg"},        ExtensionType{"jpeg", "image/jpeg"},
    ExtensionType{"gif", "image/gif"},         ExtensionType{"webp", "image/webp"},
    ExtensionType{"ico", "image/x-icon"},      ExtensionType{"mp3", "audio/mpeg"},
    ExtensionType{"ogg", "audio/ogg"},         ExtensionType{"wav", "audio/wav"},
    ExtensionType{"woff2", "font/woff2"},      ExtensionType{"woff", "font/woff"},
    ExtensionType{"txt", "text/plain"},        ExtensionType{"ics", "text/calendar"},
    ExtensionType{"wasm", "application/wasm"},
};

}  // namespace

std::string_view contentType(std::string_view key, std::string_view bytes) {
  // The signature wins over the name, so PNG bytes stored as "/x.txt" are sent as image/png.
  if (auto t = typeBySignature(bytes)) return *t;
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  // Only a dot after the last slash starts an extension: "/a.b/c" has none, and "/X.PNG" gives
  // image/png once lowered.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    std::string ext(key.substr(dot + 1));
    for (char& c : ext)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const auto& e : kExtensions)
      if (e.ext == ext) return e.type;
  }
  return "application/octet-stream";
}

Wanted wanted(std::string_view url, std::string_view origin) {
  std::string_view path = pathOf(url, origin);
  // One trailing "/" is dropped, so "/farm/" and "/farm" both give the name "farm" and the keys
  // "/farm", "/farm.html", "/farm/index.html" and "/index.html".
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string decoded = percentDecode(path);

  Wanted w;
  // An empty path (the origin itself, a URL outside it, or "/") gives the name index.html, whose
  // keys are "/index.html", "/index.html.html", "/index.html/index.html" and "/index.html" again.
  if (decoded.empty()) w.name = "index.html";
  else w.name = decoded.starts_with('/') ? decoded.substr(1) : decoded;
  w.keys = {keyOf(w.name), keyOf(w.name + ".html"), keyOf(w.name + "/index.html"), keyOf("index.html")};
  return w;
}

// Checks presence only. answer() also passes over keys whose stream fails to decode, so the two
// agree only while every file decodes.
std::string firstPresentKey(const EmbeddedFileTable& table, const Wanted& w) {
  for (const std::string& key : w.keys)
    if (table.find(key)) return key;
  return {};
}

Response notFound(std::string_view name, std::string_view origin) {
  Response res;
  res.status = 500;
  res.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
  // The body carries the decoded, repaired name, not the raw URL.
  res.body = "asset not found: " + std::string(name);
  return res;
}

FileFacts examine(const EmbeddedFile& file) {
  FileFacts facts;
  // Decodes the whole file once and throws the bytes away. A file that fails leaves decodes false
  // and the other facts at their defaults.
  const std::optional<std::string> bytes = decompressBrotli(file.data, file.size);
  if (!bytes) return facts;
  facts.decodes = true;
  // Typed by the table path, which equals the key that answer() matched, so the type agrees with
  // answer()'s Content-Type.
  facts.type = contentType(file.path, *bytes);
  facts.asDecoded = !file.path.ends_with(".html") || isValidUtf8(*bytes);
  return facts;
}

}  // namespace request

Response answer(const EmbeddedFileTable& table, std::string_view url, std::string_view origin) {
  const request::Wanted w = request::wanted(url, origin);
  // A key whose file is present but does not decode is treated like an absent one, so a broken
  // file falls through to the next candidate.
  for (const std::string& key : w.keys) {
    std::optional<std::string> bytes = lookUpAsset(table, key);
    if (!bytes) continue;
    // The page is valid UTF-8 and is handed over without a copy.
    if (key.ends_with(".html") && !request::isValidUtf8(*bytes)) *bytes = request::validUtf8(*bytes);
    Response res;
    res.status = 200;
    res.headers.emplace_back("Content-Type", std::string(request::contentType(key, *bytes)));
    res.headers.emplace_back("Access-Control-Allow-Origin", std::string(origin));
    res.body = std::move(*bytes);
    return res;
  }
  // Reached only when all four keys, the entry document among them, are absent or fail to decode.
  return request::notFound(w.name, origin);
}

}  // namespace agrolik
