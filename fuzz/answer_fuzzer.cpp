// Arbitrary bytes as request URLs: whatever the webview (or a page that builds odd
// addresses) asks for, the handler must answer with one of the embedded files or
// its 500 answer, never crash, never read out of bounds, and never answer the
// same URL twice in different ways.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "assets/request_handler.h"
#include "fixture_table.h"

namespace {

using agrolik::Response;
using agrolik::fuzz::Fixture;
namespace request = agrolik::request;

constexpr std::string_view kOrigin = "http://agrolik.localhost";

// libFuzzer counts an abort as a crash and saves the input that caused it.
void require(bool ok) {
  if (!ok) std::abort();
}

bool isValidUtf8(std::string_view s) { return request::validUtf8(s) == s; }

void checkSteps(std::string_view url) {
  std::string_view path = request::pathOf(url, kOrigin);
  // The path is a view into the URL, never past its end.
  require(path.empty() || (path.data() >= url.data() && path.data() + path.size() <= url.data() + url.size()));
  require(path.find_first_of("?#") == std::string_view::npos);

  std::string decoded = request::percentDecode(path);
  require(isValidUtf8(decoded));
  std::string repaired = request::validUtf8(url);
  require(isValidUtf8(repaired));

  std::string key = request::keyOf(decoded);
  require(key.starts_with('/'));
  require(key.find('\\') == std::string::npos);
  require(key == "/" || key.find("//") == std::string::npos);
  require(key.find("/./") == std::string::npos && !key.ends_with("/."));
  require(request::keyOf(key) == key);
  require(!request::contentType(key, url).empty());
}

void checkWithPage(const Fixture& fx, std::string_view url) {
  Response r = agrolik::answer(fx.table, url, kOrigin);
  // The page is always there to fall back on, so every URL gets a 200.
  require(r.status == 200);
  require(r.headers.size() == 2);
  require(r.headers[0].first == "Content-Type" && !r.headers[0].second.empty());
  require(r.header("Access-Control-Allow-Origin") == kOrigin);

  bool known = false;
  for (const auto& f : fx.files) known = known || (f.decodes && r.body == f.served);
  require(known);
  const std::string_view type = r.header("Content-Type");
  if (r.body == fx.byPath("/index.html")->plain) require(type == "text/html");
  if (r.body.starts_with("ID3")) require(type == "audio/mpeg");
}

void checkWithoutPage(const Fixture& fx, std::string_view url) {
  Response r = agrolik::answer(fx.table, url, kOrigin);
  require(r.header("Access-Control-Allow-Origin") == kOrigin);
  if (r.status == 500) {
    require(r.headers.size() == 1);
    require(r.body.starts_with("asset not found: "));
    require(isValidUtf8(r.body));
  } else {
    require(r.status == 200);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Fixture withPage(true);
  static const Fixture withoutPage(false);

  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  // Arbitrary bytes mostly lie outside the origin and all land on the page, so an
  // input that starts like a path is put after the origin to reach the path rules.
  const std::string url = raw.starts_with('/') ? std::string(kOrigin) + std::string(raw) : std::string(raw);
  checkSteps(url);
  checkWithPage(withPage, url);
  checkWithoutPage(withoutPage, url);
  return 0;
}
