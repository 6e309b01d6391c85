// agrolik-serve: the embedded page over loopback HTTP, for any browser and for
// the browser tests. Every request is answered by the same rules as the desktop
// window's (`answer`): by its path alone, whatever its method, headers or body.
//
//   agrolik-serve [--port N] [--www DIR [--quality Q]] [--help] [--version]
//
// --port 0 picks a free port. --www serves a page folder read and compressed at
// start (the same way the build compresses it: Brotli quality 11, window 22)
// instead of the compiled-in page, so tests can run pages built from small
// catalogs without recompiling. --quality lowers the encoder effort for a faster
// start; the served bytes are the same at every quality.
// Once listening, prints "http://127.0.0.1:N/" as its first line on stdout.
//
// The HTTP side is GNU libmicrohttpd: its polling threads read requests from every
// connection as bytes arrive, so connections that send nothing, or a byte now and
// then, hold no thread and cannot keep anyone else waiting; the request line is
// taken as it comes, so any method reaches us; and a body can be produced piece by
// piece while the socket drains, so the page is decoded straight into the sending
// buffer instead of being held whole.
#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "assets/asset_lookup.h"
#include "assets/compiled_in_files.h"
#include "assets/request_handler.h"
#include "tools/embed/page_folder.h"

namespace {

constexpr int kDefaultPort = 8765;
// A request body is read and dropped; beyond this much the connection is closed
// (nothing here takes uploads; the bound keeps a client from feeding it forever).
constexpr std::uint64_t kBodyLimit = 16u << 20;
// How long a connection may stay silent (idle keep-alive, or a request that
// stopped half-way) before it is closed.
constexpr unsigned kIdleSeconds = 30;
// The piece of the page decoded and sent at a time.
constexpr std::size_t kPiece = 256u << 10;
// Two polling threads: on two cores one can decode a page while the other keeps
// every other connection moving.
constexpr unsigned kThreads = 2;

constexpr const char* kUsage = "Użycie: agrolik-serve [--port N] [--www FOLDER [--quality 0-11]] [--help] [--version]";

// A mistyped option names itself and ends with the usage line, as agrolik does.
[[noreturn]] void usage(const std::string& why) {
  std::cerr << "agrolik-serve: " << why << "\n" << kUsage << "\n";
  std::exit(2);
}

[[noreturn]] void help() {
  std::cout << kUsage << "\n\n"
            << "Podaje stronę Agrolika przeglądarce na tym komputerze (tylko adres 127.0.0.1):\n"
               "wypisuje adres do otwarcia i działa aż do Ctrl+C. Profile i alarmy trzyma\n"
               "przeglądarka, osobno dla każdego adresu.\n\n"
               "Opcje:\n"
               "  --port N        port (domyślnie 8765; 0 wybiera dowolny wolny)\n"
               "  --www FOLDER    podaje zbudowaną stronę z folderu zamiast wbudowanej\n"
               "  --quality Q     kompresja Brotli folderu z --www (0–11, domyślnie 11)\n"
               "  -h, --help      wypisuje tę pomoc i kończy\n"
               "  -V, --version   wypisuje wersję programu i kończy\n";
  std::exit(0);
}

// Why the port cannot be had, with what to do about it.
std::string cannotListen(int port, int error) {
  std::string line = "agrolik-serve: nie można nasłuchiwać na 127.0.0.1:" + std::to_string(port) + ": " +
                     std::strerror(error);
  if (error == EADDRINUSE)
    line += " — port jest zajęty, może przez agrolik-serve uruchomiony wcześniej (jego adres: http://127.0.0.1:" +
            std::to_string(port) + "/); inny port wybierzesz opcją --port N (--port 0: dowolny wolny)";
  return line;
}

struct Site {
  agrolik::EmbeddedFileTable table;
  std::string origin;
  // Each file examined once at start: which ones decode (the rest fall through to
  // the next candidate, as in answer()), their content type, and whether they are
  // sent as decoded. Only these facts are kept, never a decoded body.
  std::vector<agrolik::request::FileFacts> facts;
};

// The path of a request target: origin-form as it is, absolute-form
// ("http://host:port/path") by its path; anything else (authority-form, "*")
// names no path and so gets the entry document, as an empty path does.
std::string_view targetPath(std::string_view target) {
  if (target.starts_with('/')) return target;
  const std::size_t scheme = target.find("://");
  if (scheme == std::string_view::npos) return {};
  const std::size_t slash = target.find('/', scheme + 3);
  return slash == std::string_view::npos ? std::string_view() : target.substr(slash);
}

// The body of one response, decoded as libmicrohttpd asks for the next piece.
ssize_t readPiece(void* cls, std::uint64_t pos, char* buf, std::size_t max) {
  auto* pieces = static_cast<agrolik::BrotliPieces*>(cls);
  if (pos != pieces->produced()) return MHD_CONTENT_READER_END_WITH_ERROR;
  const std::optional<std::size_t> n = pieces->read(std::span<char>(buf, max));
  // A stream examined at start cannot fail now; if it does, the connection is
  // closed rather than a wrong body finished.
  if (!n) return MHD_CONTENT_READER_END_WITH_ERROR;
  return *n == 0 ? MHD_CONTENT_READER_END_OF_STREAM : static_cast<ssize_t>(*n);
}

void freePieces(void* cls) { delete static_cast<agrolik::BrotliPieces*>(cls); }

MHD_Response* bufferResponse(std::string body) {
  auto* owned = new std::string(std::move(body));
  MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
      owned->size(), owned->data(), [](void* p) { delete static_cast<std::string*>(p); }, owned);
  if (!r) delete owned;
  return r;
}

MHD_Response* withHeaders(MHD_Response* r, const agrolik::Response& head) {
  if (!r) return nullptr;
  for (const auto& [name, value] : head.headers) MHD_add_response_header(r, name.c_str(), value.c_str());
  return r;
}

// The answer to `target`, by the request handler's rules.
std::pair<unsigned, MHD_Response*> respond(const Site& site, std::string_view target) {
  const agrolik::request::Wanted wanted =
      agrolik::request::wanted(site.origin + std::string(targetPath(target)), site.origin);
  for (const std::string& key : wanted.keys) {
    const agrolik::EmbeddedFile* file = site.table.find(key);
    if (!file) continue;
    const agrolik::request::FileFacts& facts = site.facts[static_cast<std::size_t>(file - site.table.files.data())];
    if (!facts.decodes) continue;
    agrolik::Response head;
    head.headers = {{"Content-Type", facts.type}, {"Access-Control-Allow-Origin", site.origin}};
    if (!facts.asDecoded) {
      // A page with broken UTF-8 is repaired whole, as answer() does; ours never is.
      agrolik::Response whole = agrolik::answer(site.table, site.origin + "/" + wanted.name, site.origin);
      return {static_cast<unsigned>(whole.status), withHeaders(bufferResponse(std::move(whole.body)), whole)};
    }
    auto* pieces = new agrolik::BrotliPieces(file->data, file->size);
    MHD_Response* r = MHD_create_response_from_callback(file->size, kPiece, &readPiece, pieces, &freePieces);
    if (!r) delete pieces;
    return {MHD_HTTP_OK, withHeaders(r, head)};
  }
  agrolik::Response missing = agrolik::request::notFound(wanted.name, site.origin);
  return {static_cast<unsigned>(missing.status), withHeaders(bufferResponse(std::move(missing.body)), missing)};
}

// Per request: how much of its body has come so far.
struct Upload {
  std::uint64_t received = 0;
};

MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char*, const char*,
                     const char*, std::size_t* uploadSize, void** state) {
  auto* upload = static_cast<Upload*>(*state);
  if (!upload) {
    // Headers are in; the body, if any, follows in later calls.
    *state = new Upload;
    return MHD_YES;
  }
  if (*uploadSize != 0) {
    upload->received += *uploadSize;
    *uploadSize = 0;  // read and dropped
    return upload->received > kBodyLimit ? MHD_NO : MHD_YES;
  }
  auto [status, response] = respond(*static_cast<const Site*>(cls), url ? url : "");
  if (!response) return MHD_NO;
  const MHD_Result queued = MHD_queue_response(connection, status, response);
  MHD_destroy_response(response);
  return queued;
}

void onCompleted(void*, MHD_Connection*, void** state, MHD_RequestTerminationCode) {
  delete static_cast<Upload*>(*state);
  *state = nullptr;
}

// The target as the client sent it: the handler percent-decodes it itself.
std::size_t keepEscaped(void*, MHD_Connection*, char* s) { return std::strlen(s); }

}  // namespace

int main(int argc, char** argv) {
  int port = kDefaultPort;
  std::optional<std::string> www;
  int quality = agrolik::kBrotliQuality;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool valued = a == "--port" || a == "--www" || a == "--quality";
    if (valued && i + 1 >= argc) usage("opcja " + a + " wymaga wartości");
    if (a == "--help" || a == "-h") {
      help();
    } else if (a == "--version" || a == "-V") {
      const agrolik::AppContext app = agrolik::makeAppContext();
      std::cout << "agrolik-serve (" << app.productName << ") " << app.version << "\n";
      return 0;
    } else if (a == "--port") {
      char* end = nullptr;
      const long p = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || p < 0 || p > 65535)
        usage("--port przyjmuje liczbę od 0 do 65535, nie „" + std::string(argv[i]) + "”");
      port = static_cast<int>(p);
    } else if (a == "--www") {
      www = argv[++i];
    } else if (a == "--quality") {
      char* end = nullptr;
      const long q = std::strtol(argv[++i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || q < 0 || q > 11)
        usage("--quality przyjmuje liczbę od 0 do 11, nie „" + std::string(argv[i]) + "”");
      quality = static_cast<int>(q);
    } else {
      usage("nieznana opcja „" + a + "”");
    }
  }

  agrolik::OwnedFileTable packed;
  Site site;
  site.table = agrolik::compiledInFiles();
  if (www) {
    try {
      packed = agrolik::packPageFolder(*www, quality);
    } catch (const std::exception& e) {
      std::cerr << "agrolik-serve: nie można przeczytać strony z " << *www << ": " << e.what() << "\n";
      return 1;
    }
    site.table = packed.table();
  }
  for (const agrolik::EmbeddedFile& f : site.table.files) site.facts.push_back(agrolik::request::examine(f));

  // SIGINT and SIGTERM end the server through sigwait below; the polling threads
  // inherit the blocked mask, so the signal comes to this thread only.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  // Loopback only: the page is nobody else's business. The socket is bound here
  // so that the origin (which needs the port) is known before any request is.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int reuse = 1;
  socklen_t length = sizeof address;
  if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
      bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::cerr << cannotListen(port, errno) << "\n";
    return 1;
  }
  site.origin = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

  MHD_Daemon* daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, 0, nullptr, nullptr, &onRequest, &site,
      MHD_OPTION_LISTEN_SOCKET, listener,
      MHD_OPTION_THREAD_POOL_SIZE, kThreads,
      MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds,
      MHD_OPTION_NOTIFY_COMPLETED, &onCompleted, nullptr,
      MHD_OPTION_UNESCAPE_CALLBACK, &keepEscaped, nullptr,
      MHD_OPTION_END);
  if (!daemon) {
    std::cerr << "agrolik-serve: nie udało się uruchomić serwera HTTP na " << site.origin << "\n";
    return 1;
  }
  std::cout << site.origin << "/" << std::endl;  // endl: the harness waits for this line

  int signal = 0;
  sigwait(&stop, &signal);
  MHD_stop_daemon(daemon);
  return 0;
}
