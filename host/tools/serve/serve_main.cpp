// agrolik-serve: the embedded page over loopback HTTP, for any browser and for
// the browser tests. Every request goes through the same `answer` the desktop
// window uses.
//
//   agrolik-serve [--port N] [--www DIR [--quality Q]]
//
// --port 0 picks a free port. --www serves a page folder read and compressed at
// start (the same way the build compresses it: Brotli quality 11, window 22)
// instead of the compiled-in page, so tests can run pages built from small
// catalogs without recompiling. --quality lowers the encoder effort for a faster
// start; the served bytes are the same at every quality.
// Once listening, prints "http://127.0.0.1:N/" as its first line on stdout.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "assets/compiled_in_files.h"
#include "assets/request_handler.h"
#include "tools/embed/page_folder.h"

namespace {

constexpr int kDefaultPort = 8765;

[[noreturn]] void usage() {
  std::cerr << "usage: agrolik-serve [--port N] [--www DIR [--quality 0-11]]\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  std::optional<std::string> www;
  int quality = agrolik::kBrotliQuality;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--port" && i + 1 < argc) {
      char* end = nullptr;
      const long p = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || p < 0 || p > 65535) usage();
      port = static_cast<int>(p);
    } else if (a == "--www" && i + 1 < argc) {
      www = argv[++i];
    } else if (a == "--quality" && i + 1 < argc) {
      char* end = nullptr;
      const long q = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || q < 0 || q > 11) usage();
      quality = static_cast<int>(q);
    } else {
      usage();
    }
  }

  agrolik::OwnedFileTable packed;
  agrolik::EmbeddedFileTable table = agrolik::compiledInFiles();
  if (www) {
    try {
      packed = agrolik::packPageFolder(*www, quality);
    } catch (const std::exception& e) {
      std::cerr << "agrolik-serve: " << e.what() << "\n";
      return 1;
    }
    table = packed.table();
  }

  httplib::Server server;
  // Loopback only: the page is nobody else's business.
  if (port == 0) {
    port = server.bind_to_any_port("127.0.0.1");
    if (port < 0) {
      std::cerr << "agrolik-serve: cannot bind 127.0.0.1\n";
      return 1;
    }
  } else if (!server.bind_to_port("127.0.0.1", port)) {
    std::cerr << "agrolik-serve: cannot bind 127.0.0.1:" << port << "\n";
    return 1;
  }
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);

  // The method and headers of a request do not matter: every request gets the
  // whole file with 200 (or the 500 answer). The body goes out through a sized
  // content provider, which keeps httplib from compressing it again on the fly
  // and from answering Range requests with parts.
  auto handler = [&table, &origin](const httplib::Request& req, httplib::Response& res) {
    // httplib would cut the body to a requested Range after the handler; the
    // request object is httplib's own non-const local, so clearing is sound.
    const_cast<httplib::Request&>(req).ranges.clear();
    auto answered = std::make_shared<agrolik::Response>(agrolik::answer(table, origin + req.target, origin));
    res.status = answered->status;
    std::string type;
    for (const auto& [name, value] : answered->headers) {
      if (name == "Content-Type") type = value;
      else res.set_header(name.c_str(), value);
    }
    const std::size_t size = answered->body.size();
    res.set_content_provider(
        size, type.c_str(),
        [answered](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(answered->body.data() + offset, length);
        });
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);

  std::cout << origin << "/" << std::endl;  // endl: the harness waits for this line
  return server.listen_after_bind() ? 0 : 1;
}
